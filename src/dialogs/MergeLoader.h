// Reads a merge list away from the window's thread, so that the window goes on while a big list
// loads, and checks its characters against the installed fonts.
#pragma once

#include "settings/MergeList.h"

#include <QByteArray>
#include <QObject>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

class CMergeLoader {
public:
    struct CResult {
        CMergeList list;
        // The rows with a character no installed font draws are left out of it.
        bool bLoaded = false;
    };
    // fnDone runs on the window's thread when a load has ended, not after Cancel.
    explicit CMergeLoader(std::function<void(std::unique_ptr<CResult>)> fnDone);
    ~CMergeLoader();
    CMergeLoader(const CMergeLoader&) = delete;
    CMergeLoader& operator=(const CMergeLoader&) = delete;

    // Stops a load still running and starts one of path.
    void Start(const QByteArray& path);
    // Stops the load and waits for its thread, which stops within one piece of the file.
    void Cancel();
    bool IsRunning() const { return m_bRunning; }
    // How much is read, from 0 to 1000.
    int GetPermille() const;

private:
    void Join();
    void OnLoaded(int nGeneration);
    void OnChecked(int nGeneration, std::vector<std::pair<int, int>> cells);
    void Done();

    std::function<void(std::unique_ptr<CResult>)> m_fnDone;
    std::thread m_thread;
    std::shared_ptr<CMergeProgress> m_pProgress;
    std::unique_ptr<CResult> m_pResult;
    int m_nGeneration = 0;
    bool m_bRunning = false;
    // The worker's messages to the window's thread go through it; with it they go.
    QObject m_receiver;
};
