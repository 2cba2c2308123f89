#include "tools/ToolArguments.h"

#include <QCommandLineOption>
#include <cstdio>

CToolArguments::CToolArguments() {
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
}

void CToolArguments::AddOption(const QStringList& names, bool bTakesValue) {
    QCommandLineOption option(names);
    if (bTakesValue) {
        option.setValueName(QStringLiteral("value"));
        m_valued << names;
    } else {
        m_flags << names;
    }
    m_parser.addOption(option);
}

void CToolArguments::AddHelpAndVersion() {
    AddOption({"h", "help"});
    AddOption({"version"});
}

bool CToolArguments::Parse(int argc, char** argv, CError* pError) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLatin1(argv[i]);
    if (m_bOptionsEndAtFirstArgument)
        DropEndOfOptions(&args);
    *pError = CError();
    if (m_parser.parse(args))
        return true;
    const QStringList unknown = m_parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        // The argument that holds it, as typed: "-x" of "-xy" is shown as "-x".
        const QString& strName = unknown.front();
        *pError = {UnknownOption, Text((strName.size() == 1 ? "-" : "--") + strName.toLatin1())};
        return false;
    }
    // A value given to an option that takes none (--single-card=1) names no option there is.
    for (const QString& strArg : args.mid(1)) {
        if (strArg == QLatin1String("--"))
            break;
        const qsizetype nEq = strArg.indexOf(u'=');
        if (strArg.startsWith(QLatin1String("--")) && nEq > 2 &&
            m_flags.contains(strArg.mid(2, nEq - 2))) {
            *pError = {UnknownOption, Text(strArg.toLatin1())};
            return false;
        }
    }
    // Otherwise the parser asks for a missing value, and only of the last argument.
    *pError = {MissingValue, Text(args.back().toLatin1())};
    return false;
}

void CToolArguments::DropEndOfOptions(QStringList* pArgs) const {
    // The parser takes a '--' before the first argument that is no option itself.
    for (qsizetype i = 1; i < pArgs->size(); ++i) {
        const QString& strArg = pArgs->at(i);
        if (strArg == QLatin1String("--"))
            return;
        if (strArg.startsWith(u'-') && strArg.size() > 1) {
            const QString strName = strArg.mid(strArg.startsWith(QLatin1String("--")) ? 2 : 1);
            if (m_valued.contains(strName))
                ++i; // its value, whatever it looks like
            continue;
        }
        const qsizetype nEnd = pArgs->indexOf(QLatin1String("--"), i + 1);
        if (nEnd > 0)
            pArgs->removeAt(nEnd);
        return;
    }
}

QByteArray CToolArguments::Value(const QString& strName) const {
    const QStringList values = m_parser.values(strName);
    // Empty both for an option not given and for an empty value; IsSet tells them apart.
    return values.isEmpty() ? QByteArray() : values.back().toLatin1();
}

QByteArrayList CToolArguments::Positional() const {
    QByteArrayList out;
    for (const QString& str : m_parser.positionalArguments())
        out << str.toLatin1();
    return out;
}

bool CToolArguments::ShowHelpOrVersion(const char* pszTool, const char* pszUsage) const {
    if (IsSet(QStringLiteral("help"))) {
        std::fputs(pszUsage, stdout);
        return true;
    }
    if (IsSet(QStringLiteral("version"))) {
        std::printf("%s %s\n", pszTool, ZARVOK_VERSION);
        return true;
    }
    return false;
}
