// The program started in the test process on its first empty document, with a temporary
// profile; message boxes are recorded instead of shown.
#pragma once

#include "TempProfile.h"

#include "app/MainFrame.h"
#include "app/ZarvokApp.h"
#include "platform/Dialog.h"
#include "view/EditorHooks.h"
#include "view/ZarvokView.h"

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

class CTestApp : public CZarvokApp {
public:
    QStringList m_messages;
    int DoMessageBox(const QString& strPrompt) override {
        m_messages << strPrompt;
        return 1;
    }
    // Questions are recorded apart and answered with m_nAnswer, or with the first of
    // m_answers while it holds any.
    QStringList m_questions;
    int m_nAnswer = IDYES;
    QList<int> m_answers;
    int DoQuestionBox(const QString& strPrompt) override {
        m_questions << strPrompt;
        return m_answers.isEmpty() ? m_nAnswer : m_answers.takeFirst();
    }
    // File dialogs are recorded by their captions and answered from m_fileNames, first first;
    // with none left, as cancelled.
    QStringList m_fileDialogs;
    QStringList m_fileNames;
    bool DoPromptFileName(QString* pstrFileName, const QString& strTitle, const QString&,
                          bool) override {
        m_fileDialogs << strTitle;
        if (m_fileNames.isEmpty())
            return false;
        *pstrFileName = m_fileNames.takeFirst();
        return true;
    }
};

class AppTest : public ::testing::Test {
protected:
    CTempProfile m_profile;
    std::unique_ptr<CTestApp> m_pApp;

    void SetUp() override {}
    void TearDown() override { Stop(); }

    // Starts the program as main does, up to the event loop.
    void Start() {
        m_pApp = std::make_unique<CTestApp>();
        ASSERT_TRUE(m_pApp->InitInstance());
        ASSERT_NE(Frame(), nullptr);
        QApplication::setActiveWindow(Frame());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame()));
    }
    // What the print flow's question about the faces answers, for a title with a back.
    static void AnswerPrintSides(const CPrintSides& sides) {
        CEditorHooks hooks = GetEditorHooks();
        hooks.fnChoosePrintSides = [sides](CZarvokView*, CPrintSides* pSides) {
            *pSides = sides;
            return IDOK;
        };
        SetEditorHooks(hooks);
    }
    // Ends it as the end of the event loop does.
    void Stop() {
        if (!m_pApp)
            return;
        m_pApp->ExitInstance();
        m_pApp.reset();
    }
    CMainFrame* Frame() const {
        return m_pApp ? dynamic_cast<CMainFrame*>(m_pApp->GetMainWnd()) : nullptr;
    }
    CZarvokView* View() const {
        return Frame() ? dynamic_cast<CZarvokView*>(Frame()->GetActiveView()) : nullptr;
    }
};
