/*
 * Turns a JSON description of a dialog into a CDialogTemplate. Load fetches the data for an ID and
 * hands it to Parse, which reads the dialog's own fields and then passes each entry of "controls"
 * to ParseItem. Names of kinds and styles become numbers through constant tables. An error text
 * gains context on its way out: ParseItem gives the reason, Parse adds the control's index and
 * Load adds the path, as in "dialogs/5.json: control 2: unknown kind ...".
 */
#include "platform/DialogTemplate.h"

#include "res/Resource.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <utility>

namespace {

// The value is a plain unsigned so that control kinds and style bits can share Lookup.
struct CName {
    const char* pszName;
    unsigned nValue;
};

constexpr CName kKinds[] = {
    {"static", unsigned(EControlKind::Static)},     {"edit", unsigned(EControlKind::Edit)},
    {"button", unsigned(EControlKind::Button)},     {"checkbox", unsigned(EControlKind::CheckBox)},
    {"groupbox", unsigned(EControlKind::GroupBox)}, {"listbox", unsigned(EControlKind::ListBox)},
    {"table", unsigned(EControlKind::Table)},       {"progress", unsigned(EControlKind::Progress)},
    {"combobox", unsigned(EControlKind::ComboBox)},
};

// Kept apart from the dialog's table, so that a dialog style such as "caption" on a control is
// rejected as unknown.
constexpr CName kControlStyles[] = {
    {"default", DS_DEFAULT}, {"readonly", DS_READONLY}, {"disabled", DS_DISABLED},
    {"sort", DS_SORT},       {"notify", DS_NOTIFY},     {"vscroll", DS_VSCROLL},
    {"hscroll", DS_HSCROLL}, {"auto", DS_AUTO},         {"autohscroll", DS_AUTOHSCROLL},
};

constexpr CName kDialogStyles[] = {
    {"popup", DS_POPUP},           {"caption", DS_CAPTION}, {"sysmenu", DS_SYSMENU},
    {"modalframe", DS_MODALFRAME}, {"visible", DS_VISIBLE},
};

// Compares exactly, case included; on a miss *pnValue is left as it was.
template <size_t N> bool Lookup(const CName (&names)[N], const QString& str, unsigned* pnValue) {
    for (const CName& name : names) {
        if (str == QLatin1String(name.pszName)) {
            *pnValue = name.nValue;
            return true;
        }
    }
    return false;
}

// ORs the bits of the named styles: ["readonly", "vscroll"] gives 2 | 32 = 34. A missing list
// means no styles, but an explicit null is an error, since it is not undefined. An entry that is
// not a string reads as empty text and fails the lookup. After a failure *pnStyle may hold the
// bits read so far.
template <size_t N>
bool ParseStyles(const CName (&names)[N], const QJsonValue& value, unsigned* pnStyle,
                 QString* pstrError) {
    *pnStyle = 0;
    if (value.isUndefined())
        return true;
    if (!value.isArray()) {
        *pstrError = QStringLiteral("\"style\" is not a list");
        return false;
    }
    for (const QJsonValue& v : value.toArray()) {
        unsigned nBit = 0;
        if (!Lookup(names, v.toString(), &nBit)) {
            *pstrError = QStringLiteral("unknown style \"%1\"").arg(v.toString());
            return false;
        }
        *pnStyle |= nBit;
    }
    return true;
}

// Reads n whole numbers from a JSON list.
bool ParseInts(const QJsonValue& value, int n, int* pn) {
    const QJsonArray array = value.toArray();
    if (!value.isArray() || array.size() != n)
        return false;
    for (int i = 0; i < n; ++i) {
        // Anything but a number reads as -1 and so fails the range test with the negatives; the
        // second test turns down fractions such as 10.5. Entries before the bad one are already in
        // pn by then.
        const double d = array[i].toDouble(-1);
        if (d < 0 || d != int(d))
            return false;
        pn[i] = int(d);
    }
    return true;
}

bool ParseItem(const QJsonObject& obj, CDialogItemTemplate* pItem, QString* pstrError) {
    unsigned nKind = 0;
    if (!Lookup(kKinds, obj.value("kind").toString(), &nKind)) {
        *pstrError = QStringLiteral("unknown kind \"%1\"").arg(obj.value("kind").toString());
        return false;
    }
    pItem->eKind = EControlKind(nKind);
    // A control without a usable "id" counts as one that is never addressed.
    pItem->nID = obj.value("id").toInt(IDC_STATIC);
    pItem->strText = obj.value("text").toString();
    pItem->strName = obj.value("name").toString();
    int rc[4];
    if (!ParseInts(obj.value("rect"), 4, rc)) {
        *pstrError = QStringLiteral("\"rect\" is not four numbers");
        return false;
    }
    pItem->rcDlu = QRect(rc[0], rc[1], rc[2], rc[3]);
    return ParseStyles(kControlStyles, obj.value("style"), &pItem->nStyle, pstrError);
}

} // namespace

bool CDialogTemplate::Parse(const QByteArray& json, CDialogTemplate* pTemplate,
                            QString* pstrError) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Broken JSON and valid JSON of another shape, such as a list, both end here; the parse error
    // tells which message applies.
    if (!doc.isObject()) {
        *pstrError = error.error != QJsonParseError::NoError ? error.errorString()
                                                             : QStringLiteral("not an object");
        return false;
    }
    const QJsonObject obj = doc.object();
    // Filled locally and moved out at the end, so a failed parse leaves *pTemplate untouched.
    CDialogTemplate tmpl;
    tmpl.nID = obj.value("id").toInt();
    tmpl.strCaption = obj.value("caption").toString();
    int size[2];
    if (!ParseInts(obj.value("size"), 2, size)) {
        *pstrError = QStringLiteral("\"size\" is not two numbers");
        return false;
    }
    tmpl.sizeDlu = QSize(size[0], size[1]);
    // A missing "font" gives an empty object, hence an empty face and 0 points, which the check
    // below rejects.
    const QJsonObject font = obj.value("font").toObject();
    tmpl.strFontFace = font.value("face").toString();
    tmpl.nPointSize = font.value("points").toInt();
    if (tmpl.strFontFace.isEmpty() || tmpl.nPointSize <= 0) {
        *pstrError = QStringLiteral("\"font\" needs a face and a point size");
        return false;
    }
    if (!ParseStyles(kDialogStyles, obj.value("style"), &tmpl.nStyle, pstrError))
        return false;
    // A template without "controls" is accepted as a dialog with no controls.
    const QJsonArray controls = obj.value("controls").toArray();
    for (qsizetype i = 0; i < controls.size(); ++i) {
        CDialogItemTemplate item;
        // This reason stands when the entry is not an object, because ParseItem is then not called
        // to replace it. The index in the message counts from 0.
        QString strWhy = QStringLiteral("not an object");
        if (!controls[i].isObject() || !ParseItem(controls[i].toObject(), &item, &strWhy)) {
            *pstrError = QStringLiteral("control %1: %2").arg(i).arg(strWhy);
            return false;
        }
        tmpl.items.push_back(std::move(item));
    }
    *pTemplate = std::move(tmpl);
    return true;
}

bool CDialogTemplate::Load(int nID, CDialogTemplate* pTemplate, QString* pstrError) {
    const QString strPath = QStringLiteral("dialogs/%1.json").arg(nID);
    const QByteArray json = LoadResData(strPath);
    if (json.isEmpty()) {
        *pstrError = QStringLiteral("no dialog template %1").arg(strPath);
        return false;
    }
    // The two-argument arg() fills both places in one pass, so a "%1" inside the parser's message
    // stays as it is.
    if (!Parse(json, pTemplate, pstrError)) {
        *pstrError = QStringLiteral("%1: %2").arg(strPath, *pstrError);
        return false;
    }
    // Guards against a file saved under the wrong number; a template without an "id" reads as 0.
    // *pTemplate has already been replaced when this check fails.
    if (pTemplate->nID != nID) {
        *pstrError = QStringLiteral("%1 holds template %2").arg(strPath).arg(pTemplate->nID);
        return false;
    }
    return true;
}
