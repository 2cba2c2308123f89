// The system's font dialog with effects, run modally: edits a LOGFONT (face, style, size,
// underline, strikeout) and a text colour chosen from the sixteen basic colours.
#pragma once

#include "wintypes/WinTypes.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

// Flags of the font dialog.
enum : unsigned {
    CF_SCREENFONTS = 0x00000001, // the faces of the screen
    CF_EFFECTS = 0x00000100,     // underline, strikeout and colour are offered
};

struct CFontChoice {
    LOGFONT lf;
    COLORREF color = 0;
};

class CFontDialog {
public:
    // Starts from *plfInitial (the dialog's defaults without one) and the colour clrInit.
    explicit CFontDialog(const LOGFONT* plfInitial = nullptr,
                         unsigned nFlags = CF_EFFECTS | CF_SCREENFONTS, COLORREF clrInit = 0,
                         QWidget* pParentWnd = nullptr);

    // IDOK with the choice in GetCurrentFont and GetColor, or IDCANCEL.
    int DoModal();
    void GetCurrentFont(LOGFONT* pLogFont) const { *pLogFont = m_choice.lf; }
    COLORREF GetColor() const { return m_choice.color; }

    // While a hook is set it answers every font dialog instead of the user: it gets what the
    // dialog starts from and returns the choice, or nothing for Cancel.
    using Hook = std::function<std::optional<CFontChoice>(const LOGFONT& lfInit, COLORREF clrInit,
                                                          unsigned nFlags)>;
    static void SetHook(Hook fn);

    // Sizes as the profiles hold them: lfHeight in pixels of a 96-per-inch screen, negative for
    // the character height. 12 points are -16.
    static int HeightFromPoints(double dPoints);
    // The character height of lf in points, to the nearest tenth (a cell height is converted
    // through the face's proportions; 0 is the default height).
    static double PointsFromHeight(const LOGFONT& lf);

private:
    CFontChoice m_init;
    CFontChoice m_choice;
    unsigned m_nFlags;
    QWidget* m_pParentWnd;
};

// The dialog's window. Fields it does not show (width, escapement, orientation, precisions,
// quality) pass through unchanged; so does every value the user leaves as it started.
class CFontDialogWnd : public QDialog {
    Q_OBJECT
public:
    CFontDialogWnd(const LOGFONT& lfInit, COLORREF clrInit, unsigned nFlags,
                   QWidget* pParent = nullptr);

    // The font and colour as the fields stand; valid while IsChoiceValid().
    CFontChoice GetChoice() const;
    // A face is given and the size is a number of points from 1 to 1638.
    bool IsChoiceValid() const;

    // The sixteen basic colours in the order the colour list shows them.
    static const COLORREF s_basicColors[16];
    // Sizes offered in the size list.
    static const double s_listSizes[17];

private:
    enum EStyle { Regular, Italic, Bold, BoldItalic };
    static QString FormatPoints(double dPoints);
    bool ParseSize(double* pdPoints) const;
    void SelectMatching(QListWidget* pList, const QString& str);
    void OnFaceEdited(const QString& str);
    void OnSizeEdited(const QString& str);
    void UpdateSample();

    LOGFONT m_lfInit;
    COLORREF m_clrInit;
    bool m_bEffects;
    EStyle m_eInitStyle;
    QString m_strInitSize;
    QLineEdit* m_pFace;
    QListWidget* m_pFaceList;
    QLineEdit* m_pStyle;
    QListWidget* m_pStyleList;
    QLineEdit* m_pSize;
    QListWidget* m_pSizeList;
    QCheckBox* m_pStrikeOut;
    QCheckBox* m_pUnderline;
    QComboBox* m_pColor;
    QLabel* m_pSample;
    QPushButton* m_pOk;
};
