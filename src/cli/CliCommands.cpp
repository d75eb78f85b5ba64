/*
 * Dispatches corvane-cli's commands. RunCli receives the words after the program name, answers
 * "--version" and "--help" itself, and looks the first word up in a static table of command
 * functions. The remaining words and the two output streams are handed over in a TCliContext. Each
 * command returns kCliOk, kCliFailed or kCliUsage. RunCli adds the usage text after kCliUsage, and
 * it turns a TCliUsageError into the usage status and a TUserError into the failure status, each
 * with its message on the error stream. crc, config, keyhash and "report export" are implemented
 * here; the others come from the included command headers.
 */
#include "cli/CliCommands.h"

#include "app/utils/ProgramInfo.h"

#include "app/utils/ApplicationInfo.h"
#include "app/utils/Errors.h"
#include "app/utils/WorkspaceLock.h"
#include "cli/CliContext.h"
#include "cli/CliScriptCommand.h"
#include "cli/CliTreeCommands.h"
#include "documents/XmlConfig.h"
#include "export/CRCUtils.h"
#include "reportdata/HashFunc.h"
#include "reportdata/ReportExport.h"
#include "reportdata/XmlDataSet.h"

#include <QBuffer>

#include <functional>
#include <map>

namespace {

// CRC text and name of each file, like the familiar checksum tools. A file
// that cannot be read is reported and the others are still done.
int CrcCommand(TCliContext &c)
{
    // Naming no file at all is a usage error, not an empty success.
    if (c.args.isEmpty())
        return kCliUsage;
    int status = kCliOk;
    // Each file has its own try block, so one failure does not stop the others. For example, with
    // a.txt, missing.txt and b.txt, lines are printed for a.txt and b.txt, a message for
    // missing.txt, and the status is kCliFailed.
    for (const QString &file : c.args) {
        try {
            c.out << FileCrcText(file) << "  " << file << Qt::endl;
        } catch (const TUserError &e) {
            c.err << "corvane-cli: " << e.Message() << Qt::endl;
            status = kCliFailed;
        }
    }
    return status;
}

// Turns saving on close off before opening Config.xml from the application's folder. It returns
// the same object, so callers can chain a get or set onto it.
TConfigDocument &OpenConfig(TConfigDocument &config)
{
    config.SetSaveOnClose(false);
    config.Open(TApplicationInfo::AppFile(QStringLiteral("Config.xml")));
    return config;
}

int ConfigCommand(TCliContext &c)
{
    // "get NAME" must be exactly two words and "set NAME VALUE" exactly three; any other count or
    // verb falls through to the usage status.
    if (c.args.size() == 2 && c.args[0] == QLatin1String("get")) {
        TConfigDocument config;
        c.out << OpenConfig(config).GetConfigValue(c.args[1]) << Qt::endl;
        return kCliOk;
    }
    if (c.args.size() == 3 && c.args[0] == QLatin1String("set")) {
        // The workspace lock is declared before config, so it is taken before Config.xml is opened
        // and released only after config is destroyed, since locals are destroyed in reverse
        // order. "get" takes no lock.
        const TWorkspaceLock lock;
        TConfigDocument config;
        OpenConfig(config).SetConfigValue(c.args[1], c.args[2]);
        return kCliOk;
    }
    return kCliUsage;
}

// The key digest of a text: support staff use it to find which record a
// duplicate-key message is about.
int KeyHashCommand(TCliContext &c)
{
    // Exactly one argument: a text containing spaces has to be quoted as one word by the shell.
    if (c.args.size() != 1)
        return kCliUsage;
    c.out << HashKeyText(c.args[0]) << Qt::endl;
    return kCliOk;
}

// The records of a report with their captions, for spreadsheets (CSV in
// UTF-8 with a byte-order mark) or as tab-separated text. The report's
// field definitions come from the workspace's DS folder.
int ReportExportCommand(TCliContext &c)
{
    QStringList args = c.args;
    // removeAll takes out every "--csv" wherever it stands and returns how many it removed. For
    // example, ["export", "--csv", "r.xml"] becomes ["export", "r.xml"] with csv true.
    const bool csv = args.removeAll(QStringLiteral("--csv")) > 0;
    if (args.size() != 2 || args[0] != QLatin1String("export"))
        return kCliUsage;
    TXmlDataSet report;
    report.SetReadOnly(true);
    report.SetFileName(args[1]);
    report.Open();
    // The whole export is written into memory first, and its bytes are copied to the output only
    // after the report is closed.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ExportReport(report, buffer, csv ? TExportFormat::Csv : TExportFormat::Tab);
    report.Close();
    // The bytes as they are (a text stream would drop the byte-order mark).
    c.out.flush();
    // A stream with no device, for example one writing into a string, gets the bytes decoded as
    // UTF-8 instead.
    if (c.out.device())
        c.out.device()->write(buffer.data());
    else
        c.out << QString::fromUtf8(buffer.data());
    return kCliOk;
}

// "report export" reads a report file; "report new", "report delete" and
// "report import" run the client's own commands.
int ReportCommand(TCliContext &c)
{
    // value(0) yields an empty string when there are no arguments; that case goes to
    // ReportExportCommand, which answers with the usage status.
    const QString verb = c.args.value(0);
    if (verb == QLatin1String("new") || verb == QLatin1String("delete") || verb == QLatin1String("import"))
        return ReportFileCommand(c);
    return ReportExportCommand(c);
}

using Command = std::function<int(TCliContext &)>;

// Built once, on the first call, as a function-local static. Lookup in the std::map is exact and
// case-sensitive, so "CRC" is an unknown command.
const std::map<QString, Command> &Commands()
{
    static const std::map<QString, Command> commands = {
        {QStringLiteral("crc"), CrcCommand},
        {QStringLiteral("config"), ConfigCommand},
        {QStringLiteral("declare"), DeclareCommand},
        {QStringLiteral("keyhash"), KeyHashCommand},
        {QStringLiteral("print"), PrintCommand},
        {QStringLiteral("report"), ReportCommand},
        {QStringLiteral("script"), ScriptCommand},
        {QStringLiteral("tree"), TreeCommand},
        {QStringLiteral("taxpayer"), TaxPayerCommand},
        {QStringLiteral("undeclare"), UndeclareCommand},
        {QStringLiteral("upgrade"), UpgradeCommand},
    };
    return commands;
}

} // namespace

// The help text for corvane-cli, printed by RunCli and by the program's info-option path, followed
// by the shared help sections.
QString CliUsage()
{
    return QStringLiteral(
        "Usage: corvane-cli [--workspace DIR] COMMAND [ARGUMENTS]\n"
        "Run the collection client's commands from a shell: the navigation tree,\n"
        "taxpayers and reports, imports, declaring, undoing and printing, and the\n"
        "tools behind them (CRC texts, key digests, configuration, scripts).\n"
        "\n"
        "Commands:\n"
        "  crc FILE...             CRC-32 text and name of each file\n"
        "  config get NAME         value of a configuration item of Config.xml\n"
        "  config set NAME VALUE   change (or add) a configuration item\n"
        "  keyhash TEXT            key digest of a text (8 hexadecimal digits)\n"
        "  report export FILE [--csv]\n"
        "                          records of a report with their captions, as\n"
        "                          tab-separated text or CSV for spreadsheets\n"
        "  script [--check] --eval EXPRESSION\n"
        "                          load the workspace's Script.js (Check.js with\n"
        "                          --check) and print the expression's value as\n"
        "                          the programs read script results\n"
        "  script [--check] --call FUNCTION [ARG...]\n"
        "                          call a script function with text arguments\n"
        "                          (--date yyyy-MM-dd passes a date) and print its\n"
        "                          result; a script error prints the five-line\n"
        "                          report and exits with status 1\n"
        "\n"
        "The navigation tree's commands, run as the client runs them (CODE is a\n"
        "taxpayer id, SCHEMA a schema NAME, PERIOD yyyyMM):\n"
        "  tree                    the tree: taxpayers, their schemas and reports\n"
        "  taxpayer add CODE NAME  a new unit; the code follows the collection\n"
        "                          type's rule\n"
        "  taxpayer rename CODE NAME\n"
        "                          give a unit a new name\n"
        "  taxpayer delete CODE --yes\n"
        "                          remove a unit from the registers (its files stay)\n"
        "  report new CODE SCHEMA [PERIOD]\n"
        "                          a new report for PERIOD, else for the period the\n"
        "                          client proposes; prints the data file's path\n"
        "  report delete CODE SCHEMA PERIOD --yes\n"
        "                          remove a report and its data file\n"
        "  report import CODE SCHEMA PERIOD FILE.csv\n"
        "                          append the rows of a CSV file (UTF-8 or GBK; the\n"
        "                          first row names the fields by NAME or caption)\n"
        "                          to a report awaiting declaration, through the\n"
        "                          schema's rules; prints \"imported N, refused M\"\n"
        "                          and one line per refused row; status 1 when any\n"
        "                          row was refused\n"
        "  upgrade                 the data-version step of the client's start-up\n"
        "                          (moves an old layout); prints the version reached\n"
        "  declare CODE SCHEMA PERIOD --to DIR\n"
        "                          declare a report: the interface file, its CRC\n"
        "                          document and the schema's DTD written into DIR,\n"
        "                          audited by the schema's script, archived in the\n"
        "                          period's declaration folder, the report marked\n"
        "                          declared; prints the files written; status 1 on\n"
        "                          any refusal or a refused audit (nothing is left\n"
        "                          behind and the report stays as it was)\n"
        "  declare CODE SCHEMA PERIOD --floppy\n"
        "                          the same onto the removable medium ($CORVANE_FLOPPY,\n"
        "                          else the one mounted removable disk); what is on\n"
        "                          it is kept\n"
        "  undeclare CODE SCHEMA PERIOD --yes\n"
        "                          a declared report back to awaiting declaration;\n"
        "                          the declared files stay\n"
        "  print CODE SCHEMA PERIOD [--fixed-assets | --other]\n"
        "                          the list of a declared report: writes DS/print.xml\n"
        "                          and the page rendered from it with the schema's\n"
        "                          style sheet, prints the page's path; schemas with\n"
        "                          a fixed-asset column need one of the two options\n"
        "  --help                  this text\n"
        "  --version               the version\n"
        "\n"
        "--yes answers OK to the question the client asks before a delete or an\n"
        "undeclare; either without it is refused with exit status 2.\n"
        "There is no password: this is an administrator's tool, working on files\n"
        "the administrator can read and change anyway.\n"
        "\n"
        "Exit status:\n"
        "  0 success, 1 failure (or the workspace could not be chosen or made),\n"
        "  2 wrong command line.\n"
        "\n")
        + CommonHelpSections()
        + QStringLiteral("\n"
                         "See also:\n"
                         "  corvane(1), vettra(1).\n");
}

// "--version" is recognised only as the first word. An empty list prints the usage to the error
// stream with status 2; an explicit "--help" or "-h" prints it to standard output with status 0.
int RunCli(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("--version")) {
        out << VersionText(QStringLiteral("corvane-cli"));
        return kCliOk;
    }
    if (arguments.isEmpty() || arguments[0] == QLatin1String("--help") || arguments[0] == QLatin1String("-h")) {
        (arguments.isEmpty() ? err : out) << CliUsage();
        return arguments.isEmpty() ? kCliUsage : kCliOk;
    }
    const auto found = Commands().find(arguments[0]);
    if (found == Commands().end()) {
        // An unknown command prints the full usage after the message, so the list of commands is
        // shown.
        err << "corvane-cli: unknown command \"" << arguments[0] << "\"\n\n" << CliUsage();
        return kCliUsage;
    }
    const QStringList rest = arguments.mid(1);
    TCliContext context{rest, out, err};
    try {
        const int status = found->second(context);
        // The usage text is added here for a command that returns kCliUsage, so commands return
        // the status and print nothing themselves.
        if (status == kCliUsage)
            err << "corvane-cli: wrong arguments for \"" << arguments[0] << "\"\n\n" << CliUsage();
        return status;
    } catch (const TCliUsageError &e) {
        err << "corvane-cli: " << e.Message() << Qt::endl;
        return kCliUsage;
    } catch (const TUserError &e) {
        err << "corvane-cli: " << e.Message() << Qt::endl;
        return kCliFailed;
    }
}
