// What a PDF file holds, read with poppler's tools.
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The number of pages, or -1 when the file cannot be read.
inline int PdfPageCount(const QString& strPath) {
    QProcess proc;
    proc.start("pdfinfo", {strPath});
    if (!proc.waitForFinished(30000) || proc.exitCode() != 0)
        return -1;
    const QRegularExpression re("^Pages:\\s+(\\d+)", QRegularExpression::MultilineOption);
    const auto match = re.match(QString::fromUtf8(proc.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The words of page nPage.
inline QStringList PdfWords(const QString& strPath, int nPage) {
    QProcess proc;
    proc.start("pdftotext",
               {"-f", QString::number(nPage), "-l", QString::number(nPage), strPath, "-"});
    if (!proc.waitForFinished(30000) || proc.exitCode() != 0)
        return {"(pdftotext failed)"};
    return QString::fromUtf8(proc.readAllStandardOutput())
        .split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
}
