// 複数種類: a CSV file of people chosen and checked, the rows that print ticked, the cards and
// sheets counted; the file is remembered for the current title only when a job starts.
#pragma once

#include "dialogs/MergeLoader.h"
#include "dialogs/MergeProblemModel.h"
#include "dialogs/MergeRowModel.h"
#include "platform/Dialog.h"
#include "settings/MergeList.h"
#include "view/MergeChoice.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

class CZarvokView;

class CMergeDlg : public CDialog {
public:
    enum { IDD = 122 };
    enum {
        IDC_MERGE_FILE = 230,
        IDC_MERGE_CHOOSE = 231,
        IDC_MERGE_ROWS = 232,
        IDC_MERGE_COUNTS = 233,
        IDC_MERGE_PROBLEMS = 234,
        IDC_MERGE_PRINT = 235,
        IDC_MERGE_PREVIEW = 236,
        IDC_MERGE_PROGRESS = 237,
        IDC_MERGE_STOP = 238,
    };
    // What the user asked for when the dialog ended with IDOK.
    enum EAction { None, Print, Preview };

    explicit CMergeDlg(QWidget* pParentWnd = nullptr);
    ~CMergeDlg() override;

    // A problem as the dialog lists it: where, then what.
    static QString DescribeProblem(const CMergeProblem& problem);

    // While a hook is set it answers the file dialog instead of the user: the chosen path, or
    // nothing for Cancel.
    using FileHook = std::function<std::optional<QString>()>;
    static void SetFileHook(FileHook fn);

    // While a file loads (on another thread); the rows and counts show when it has loaded.
    bool IsLoading() const { return m_loader.IsRunning(); }

    // The list chosen before, with its ticks: opened again while the title is the same, its
    // ticks kept while the file is unchanged. Set before the dialog runs.
    void SetChoice(const CMergeChoice& choice) { m_choice = choice; }
    // The list shown now and its ticks, for the next time.
    CMergeChoice GetChoice() const;

    // After IDOK: the list with the user's ticks, and what to do with it.
    CMergeList m_list;
    EAction m_eAction = None;

protected:
    bool OnInitDialog() override;
    void OnChoose();
    void OnPrint();
    void OnPreview();
    void OnStop();

private:
    void LoadFile(const QString& strPath);
    void OnLoaded(std::unique_ptr<CMergeLoader::CResult> pResult);
    void ShowLoading(bool bLoading);
    void ShowProblems();
    void UpdateCounts();
    void Finish(EAction eAction);
    int CardsPerSheet() const;

    QString m_strPath;
    bool m_bLoaded = false;
    CMergeChoice m_choice;
    // Said above the problems: the file changed, its ticks were reset.
    QString m_strNotice;
    // Rows left out, from 0.
    std::vector<bool> m_rowBad;
    CMergeRowModel m_rowModel;
    CMergeProblemModel m_problemModel;
    QTimer* m_pProgressTimer = nullptr;
    // Last: it stops its thread before the rest goes.
    CMergeLoader m_loader;
};

// Runs the dialog over the view and prints or previews what the user chose; IDOK or IDCANCEL.
int RunMergeDialog(CZarvokView* pView);
