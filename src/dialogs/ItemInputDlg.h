// The modeless item dialog beside the single card: the text, position, font and colour of one
// item of a title at a time, the serial range, the title, its decoration lines, and centring or
// right alignment. Every change goes straight to the profile and the view repaints from there.
#pragma once

#include "platform/Dialog.h"
#include "platform/GlyphNotice.h"
#include "settings/LengthUnit.h"
#include "wintypes/WinTypes.h"

class CZarvokView;

class CItemInputDlg : public CDialog {
public:
    enum { IDD = 103 };
    enum {
        IDC_ITEM_CONTENT = 104,
        IDC_ITEM_FONT = 105,
        IDC_ITEM_X = 110,
        IDC_ITEM_Y = 111,
        IDC_ITEM_POSITION_NOTE = 112,
        IDC_ITEM_NAME = 113,
        IDC_ITEM_LIST = 114,
        IDC_ITEM_TITLE = 115,
        IDC_ITEM_TITLE_SELECT = 116,
        IDC_ITEM_UPDATE_VIEW = 121,
        IDC_ITEM_LINE1 = 155,
        IDC_ITEM_LINE2 = 156,
        IDC_ITEM_LINE3 = 165,
        IDC_ITEM_SERIAL_INITIAL = 185,
        IDC_ITEM_SERIAL_MAX = 186,
        IDC_ITEM_DECORATION = 190,
        IDC_ITEM_CENTER = 203,
        IDC_ITEM_RIGHT = 204,
        IDC_ITEM_PICTURE = 205,
        // The position in millimetres.
        IDC_ITEM_MM_NOTE = 32856,
    };

    // The most a profile read gives back, so the most a saved field may hold.
    static constexpr int kMaxFieldBytes = 259;

    // pView is the parent window and gets the repaint requests; it may be null.
    explicit CItemInputDlg(CZarvokView* pView);

    QString m_strContent;
    QString m_strItemName;
    QString m_strTitle;
    // As typed: hundredths of an inch, or of a centimetre in ｾﾝﾁﾓｰﾄﾞ.
    QString m_strX;
    QString m_strY;
    QString m_strSerialInitial;
    QString m_strSerialMax;
    LOGFONT m_logFont;
    short m_bAligning = 0;
    CZarvokView* m_pView;

    // The current item of the current title: profile into members into controls.
    void LoadItem();
    // Controls into members, then the current item into the profile, unchecked.
    void SaveItem();
    // Goes to item strItem of title strTitle, as a double click on the card asks; the item
    // being left is saved when it is of the same title.
    void GoToItem(const QString& strTitle, const QString& strItem);
    // Shows the place the profile now has for item strItem of strTitle, when it is this
    // dialog's item: the card moved it.
    void FollowItem(const QString& strTitle, const QString& strItem);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    // The dialog belongs to its window.
    void PostNcDestroy() override;

    void OnDblclkItemList();
    // The keys move the selection: the item switches as with a double click.
    void OnSelchangeItemList();
    void OnChangeContent();
    void OnChangeX();
    void OnChangeY();
    void OnUpdateView();
    void OnTitleSelect();
    void OnFont();
    void OnDecoLine1();
    // 画像指定: the current title's pictures.
    void OnPicture();
    void OnDecoLine2();
    void OnDecoLine3();
    void OnCenter();
    void OnRight();

private:
    enum EAlign { AlignCenter, AlignRight };
    void CheckPosition(QString* pstrValue, int nMax);
    // ｾﾝﾁﾓｰﾄﾞ: anywhere on the title's card; a refused text goes back to *pnGood, the last
    // position taken.
    void CheckCentiPosition(QString* pstrValue, bool bAcross, int* pnGood);
    // The position as stored, when the field holds one that the card takes.
    bool StoredPosition(const QString& strValue, bool bAcross, int* pnStored) const;
    void ShowMillimetres();
    void CheckGlyphs();
    void EnableSerialFields();
    void RunDecoLine(int nLine);
    void Align(EAlign eAlign);
    void Close();
    void OnHistoryApplied();
    int m_nHistoryListener = 0;

    // Each character that no font draws is named once while the dialog lives.
    CGlyphNotice m_glyphNotice;
    // Set while the position fields take a place the card gave: it is checked there.
    bool m_bFollowing = false;
    CLengthUnit m_unit;
    int m_nGoodX = 0;
    int m_nGoodY = 0;
};

// Creates the dialog's window beside pView, as the view's 入力 command does; false when the
// window could not be created. The dialog frees itself when its window closes.
bool CreateItemInputDialog(CZarvokView* pView);
