// The batch tools' command lines, read with QCommandLineParser. Each byte of an argument goes in
// as one Latin-1 character: the option names are ASCII and parse as usual, and every value and
// file name comes back byte for byte, whether or not it is UTF-8.
#pragma once

#include <QByteArrayList>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

class CToolArguments {
public:
    // Why the arguments were refused: an option no tool knows, or one given without its value
    // at the end of the line. strOption is the option as typed.
    enum EError { None, UnknownOption, MissingValue };
    struct CError {
        EError eError = None;
        QString strOption;
    };

    CToolArguments();

    // An option of these names (without dashes); with bTakesValue it takes the next argument,
    // or what follows '=' in --name=value.
    void AddOption(const QStringList& names, bool bTakesValue = false);
    // --help (-h) and --version, which every tool has.
    void AddHelpAndVersion();
    // Everything from the first argument that is not an option on is taken as it is, so a
    // command's own arguments may start with '-'; a '--' there still ends the options and is
    // not one of them.
    void SetOptionsEndAtFirstArgument() {
        m_parser.setOptionsAfterPositionalArgumentsMode(
            QCommandLineParser::ParseAsPositionalArguments);
        m_bOptionsEndAtFirstArgument = true;
    }

    // argv as main received it (after the application took its own options out).
    bool Parse(int argc, char** argv, CError* pError);

    bool IsSet(const QString& strName) const { return m_parser.isSet(strName); }
    // The last value given for the option, as its bytes.
    QByteArray Value(const QString& strName) const;
    QByteArrayList Positional() const;
    // Prints pszUsage for --help or the tool's version for --version; true when it did, and the
    // tool is done.
    bool ShowHelpOrVersion(const char* pszTool, const char* pszUsage) const;

    // The text of an argument's bytes, as the terminal showed it.
    static QString Text(const QByteArray& bytes) { return QString::fromLocal8Bit(bytes); }

private:
    // Takes out the first '--' after the first argument that is no option, which the parser
    // would keep as an argument.
    void DropEndOfOptions(QStringList* pArgs) const;

    QCommandLineParser m_parser;
    QStringList m_flags;  // the names of the options that take no value
    QStringList m_valued; // and of those that take one
    bool m_bOptionsEndAtFirstArgument = false;
};
