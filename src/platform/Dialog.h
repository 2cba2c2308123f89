// A dialog built from a template in dialog units, with the framework's dialog behaviour: handlers
// bound by control ID and notification, data exchange between members and controls (control
// notifications are ignored meanwhile), modal and modeless runs, Enter for the default button and
// Esc for Cancel.
#pragma once

#include "platform/DialogTemplate.h"

#include <QFont>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QEventLoop;
class QWidget;
class CDialog;
class CDialogWindow;
class CListBox;

enum { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Control notifications that handlers are bound to. A list box's LBN_SELCHANGE comes for a
// selection moved from the keyboard or a screen reader, not for a click, which only selects.
// A drop-down list's CBN_SELCHANGE comes for every change of its entry that the user makes.
enum : int {
    BN_CLICKED = 0,
    LBN_SELCHANGE = 1,
    LBN_DBLCLK = 2,
    CBN_SELCHANGE = 3,
    EN_CHANGE = 0x0300
};

class CDataExchange {
public:
    CDataExchange(CDialog* pDlg, bool bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlg(pDlg) {}

    // Stops the exchange at control nIDC, which gets the focus; UpdateData then returns false.
    void Fail(int nIDC);
    bool Failed() const { return m_bFailed; }

    const bool m_bSaveAndValidate; // true: controls into members
    CDialog* const m_pDlg;

private:
    bool m_bFailed = false;
};

// Edit or label text. The int form refuses text that is not a whole number.
void DDX_Text(CDataExchange* pDX, int nIDC, QString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
// Check box: 0 clear, 1 ticked.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
void DDX_Check(CDataExchange* pDX, int nIDC, short& value);
// Index of the selected list-box entry, -1 for none.
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
// Index of the chosen entry of a drop-down list, -1 for none.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);

class CDialog {
public:
    explicit CDialog(int nIDTemplate, QWidget* pParentWnd = nullptr);
    // A dialog from a template held in memory.
    explicit CDialog(const CDialogTemplate& tmpl, QWidget* pParentWnd = nullptr);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Creates the window, runs it until EndDialog and destroys it; the EndDialog value (IDOK,
    // IDCANCEL), or -1 when the template cannot be loaded.
    int DoModal();
    // Creates the window as a modeless dialog, shown at once when the template says visible.
    bool Create(QWidget* pParentWnd = nullptr);
    // Destroys a modeless dialog's window, then calls PostNcDestroy.
    void DestroyWindow();
    // Ends a modal run with nResult; a modeless window is only hidden.
    void EndDialog(int nResult);

    bool UpdateData(bool bSaveAndValidate = true);

    // The window and its controls while the window exists, else nullptr.
    QWidget* GetSafeHwnd() const;
    QWidget* GetDlgItem(int nID) const;
    CListBox* GetListBox(int nID) const;
    QString GetDlgItemText(int nID) const;
    void SetDlgItemText(int nID, const QString& str);

    // Limits what the user can bring into edit nID to nMaxLength, as fnLength measures the whole
    // text (UTF-16 units when empty); an edit, keystroke or paste that would go beyond it is cut
    // to what fits, with the default beep. Call once the window exists.
    void LimitText(int nID, int nMaxLength, std::function<int(const QString&)> fnLength = {});

    // Moves the window (frame included) to the top-right corner of its screen, size unchanged.
    void MoveToTopRight();

    int GetTemplateId() const { return m_template.nID; }
    const CDialogTemplate& GetTemplate() const { return m_template; }
    // The dialog font, and dialog units in pixels: x by a quarter of the font's mean Latin
    // letter width, y by an eighth of its line height.
    QFont GetDialogFont() const { return m_font; }
    QRect MapDialogRect(const QRect& rcDlu) const;

    // While a hook is set, DoModal shows the window and hands the dialog to the hook instead of
    // waiting for the user; a dialog the hook leaves open is cancelled. Tests drive modal dialogs
    // (and the modal dialogs those open) this way.
    using ModalHook = std::function<void(CDialog&)>;
    static void SetModalHook(ModalHook fn);

    // Routes a control notification to its handler, unless data is being exchanged.
    void OnCommand(int nID, int nCode);

protected:
    // Called once the controls exist, before the window shows; moves members into controls.
    // True: the first control that takes the Tab key gets the focus.
    virtual bool OnInitDialog();
    virtual void DoDataExchange(CDataExchange*) {}
    // Controls into members, then EndDialog(IDOK) when that succeeded.
    virtual void OnOK();
    virtual void OnCancel();
    // Called after DestroyWindow; a modeless dialog that owns itself deletes itself here.
    virtual void PostNcDestroy() {}

    // Binds a handler to control nID's notification nCode; call in the constructor.
    template <class T> void BindNotify(int nID, int nCode, void (T::*pfn)()) {
        m_handlers.push_back({nID, nCode, [this, pfn] { (static_cast<T*>(this)->*pfn)(); }});
    }

    QWidget* m_pParentWnd;

private:
    struct CHandler {
        int nID;
        int nCode;
        std::function<void()> fn;
    };

    bool CreateWindowFromTemplate(QWidget* pParent);
    void SetDefaultFocus();
    void DestroyWindowNow(bool bLater);
    void OnWindowGone();
    QWidget* CreateControl(const CDialogItemTemplate& item);

    CDialogTemplate m_template;
    bool m_bTemplateOk = false;
    QFont m_font;
    QSize m_sizeBase;
    QPointer<CDialogWindow> m_pWnd;
    std::vector<QMetaObject::Connection> m_connections;
    std::vector<CHandler> m_handlers;
    bool m_bInUpdateData = false;
    bool m_bEnded = false;
    int m_nModalResult = -1;
    QEventLoop* m_pLoop = nullptr;

    friend class CDialogWindow;
};
