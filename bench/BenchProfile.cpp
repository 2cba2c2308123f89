/*
 * Builds the whole profile as one string in memory, then encodes it to CP932 and writes it in a
 * single call, replacing what the path held before.
 */
#include "BenchProfile.h"

#include "settings/Cp932.h"
#include "settings/ItemNames.h"

#include <QFile>

bool WriteBenchProfile(const QString& strPath, int nTitles, int nColumns, int nLines,
                       int nMaxPage) {
    QString str;
    str += QString("[Option]\r\nCurTitle=T0\r\nCurTitle2=T1\r\nColumn=%1\r\nLine=%2\r\n")
               .arg(nColumns)
               .arg(nLines);
    for (int t = 0; t < nTitles; ++t) {
        str += QString("[T%1]\r\nInitial=1\r\nMax=30000\r\nMaxPage=%2\r\n").arg(t).arg(nMaxPage);
        int n = 0;
        for (const QString& strItem : ItemNames()) {
            // The serial item gets a %i pattern; the others carry ① and ㈱, which CP932 has but JIS
            // X 0208 lacks.
            const QString strText = strItem == SerialItemName()
                                        ? QString("No.%i")
                                        : QString("%1 山田 太郎 ①㈱").arg(strItem);
            // Name and text go in through one arg call, so a marker such as %1 inside strText
            // would stay as it is. With n = 3 the item lands at x 13, y 41.
            str += QString("%1=%2\r\n%1xpos=%3\r\n%1ypos=%4\r\n")
                       .arg(strItem, strText)
                       .arg(10 + n)
                       .arg(12 * n + 5);
            str += QString("%1Font=-12 0 0 0 400 0 0 0 128 1 2 1 49 %2\r\n%1FontFace=ＭＳ 明朝\r\n")
                       .arg(strItem)
                       .arg(n * 1000);
            ++n;
        }
        for (int l = 1; l <= 3; ++l) {
            str += QString("Line%1sx=10\r\nLine%1sy=%2\r\nLine%1ex=340\r\nLine%1ey=%2\r\n"
                           "Line%1Width=2\r\nLine%1Col=255\r\n")
                       .arg(l)
                       .arg(40 * l);
        }
    }
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = Cp932::Encode(str);
    return file.write(bytes) == bytes.size();
}
