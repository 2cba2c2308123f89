// A dialog template as data: caption, size and font of the dialog, and its controls with their
// IDs, texts, rectangles in dialog units and styles, read from res/data/dialogs/<id>.json.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <vector>

// The ID of a control that is never addressed (a plain label).
constexpr int IDC_STATIC = -1;

// Table: a view of rows that a model gives, one line each; Progress: a progress bar; ComboBox:
// a drop-down list to choose one entry from, nothing typed.
enum class EControlKind {
    Static,
    Edit,
    Button,
    CheckBox,
    GroupBox,
    ListBox,
    Table,
    Progress,
    ComboBox
};

// Style bits of a control or of the dialog itself.
enum EDialogStyle : unsigned {
    DS_DEFAULT = 1u << 0,     // default push button
    DS_READONLY = 1u << 1,    // edit that cannot be typed into
    DS_DISABLED = 1u << 2,    // control created disabled
    DS_SORT = 1u << 3,        // list box keeps its entries sorted
    DS_NOTIFY = 1u << 4,      // list box reports double clicks and moves by key
    DS_VSCROLL = 1u << 5,     // vertical scroll bar when needed
    DS_HSCROLL = 1u << 6,     // horizontal scroll bar when needed
    DS_AUTO = 1u << 7,        // check box that ticks itself when clicked
    DS_AUTOHSCROLL = 1u << 8, // edit scrolls sideways (every edit here does)
    DS_VISIBLE = 1u << 9,     // dialog shows itself once created
    DS_POPUP = 1u << 10,      // dialog is a top-level window
    DS_CAPTION = 1u << 11,    // dialog has a title bar
    DS_SYSMENU = 1u << 12,    // dialog has a close button
    DS_MODALFRAME = 1u << 13, // dialog cannot be resized
};

struct CDialogItemTemplate {
    EControlKind eKind = EControlKind::Static;
    int nID = IDC_STATIC;
    QString strText;
    QRect rcDlu; // x, y, width, height in dialog units
    unsigned nStyle = 0;
    // What a screen reader calls the control, where its label and group box do not say it.
    QString strName;
};

struct CDialogTemplate {
    int nID = 0;
    QString strCaption;
    QSize sizeDlu; // client area in dialog units
    QString strFontFace;
    int nPointSize = 0;
    unsigned nStyle = 0;
    std::vector<CDialogItemTemplate> items;

    // Parses a template; false, with the reason in *pstrError, when the data is malformed or
    // names an unknown kind or style.
    static bool Parse(const QByteArray& json, CDialogTemplate* pTemplate, QString* pstrError);
    // Template nID from res/data/dialogs/.
    static bool Load(int nID, CDialogTemplate* pTemplate, QString* pstrError);
};
