/*
 * Checks declared interface files in batch and prints one row per file, then a summary. Files are
 * found under the given folders by the schema codes the check script lists. Each file is checked
 * against its CRC document, its schema's DTD and the script's "_CheckFile" function.
 * RunBatchChecks makes one script engine to read the schema list and reads each needed DTD once.
 * It then starts jobs-1 threads, which together with the calling thread take file indexes from
 * TSharedRun's atomic counter through WorkOn. Each thread has its own TBatchWorker and engine.
 * Results are stored by index, so the output follows the sorted file list. RunBatch reads the
 * arguments, turns failures into exit statuses and writes rows as tab-separated text or JSON.
 */
#include "checker/Batch.h"

#include "app/utils/ApplicationInfo.h"
#include "app/utils/Errors.h"
#include "app/utils/Paths.h"
#include "app/utils/TextFile.h"
#include "app/utils/Utils.h"
#include "checker/Checker.h"
#include "documents/XmlSchemaManager.h"
#include "entry/XmlDomDtd.h"
#include "export/CRCUtils.h"
#include "export/XmlCrcFile.h"
#include "xml/XmlDocument.h"

#include "app/utils/IniFile.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QThread>

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace {

// A command line the batch mode cannot run: exit status 2 with the usage.
class TBatchUsageError : public TUserError {
public:
    using TUserError::TUserError;
};

// Appended to the schema code to name the script function that checks a file, so code "abc" calls
// "abc_CheckFile".
const QString kCheckFileSuffix = QStringLiteral("_CheckFile");

// ---- The schema's DTD, validated against the parsed file ----

// A schema's DTD as the DS folder holds it, read once for the run; each
// worker parses its own copy (libxml2 validation writes into the DTD's
// document while it runs).
struct TDtdSource {
    QString name;  // as the window names it: CODE + "JK.DTD"
    QByteArray bytes;
    // When this is set, the bytes are empty and every file of the code fails its DTD check with
    // this text.
    QString error; // why it cannot be used; empty when it can
};

// Drops libxml2's generic error output; WorkOn installs it on each worker's thread.
void IgnoreGeneric(void *, const char *, ...) {}

// Collects the first validity error libxml2 raises on this thread.
struct TValidityErrors {
    QString first;
    int line = 0;
    // Only the first error is kept, so the message points at the earliest problem. An error
    // without a message text is shown as "?".
    static void Collect(void *context, xmlErrorPtr error)
    {
        auto *self = static_cast<TValidityErrors *>(context);
        if (!error || !self->first.isEmpty())
            return;
        self->first = QString::fromUtf8(error->message ? error->message : "?").trimmed();
        self->line = error->line;
    }
};

// While it lives, libxml2's structured errors of this thread go to errors.
class TStructuredErrorScope {
public:
    // The handler that was in place is saved so that destruction restores it; copying is deleted
    // so that the restore happens exactly once.
    explicit TStructuredErrorScope(TValidityErrors *errors)
        : previous_(xmlStructuredError), previousContext_(xmlStructuredErrorContext)
    {
        xmlSetStructuredErrorFunc(errors, &TValidityErrors::Collect);
    }
    ~TStructuredErrorScope() { xmlSetStructuredErrorFunc(previousContext_, previous_); }
    TStructuredErrorScope(const TStructuredErrorScope &) = delete;
    TStructuredErrorScope &operator=(const TStructuredErrorScope &) = delete;

private:
    xmlStructuredErrorFunc previous_;
    void *previousContext_;
};

// Parses DTD bytes; nothing outside them is read. Null with errors.first
// set when they are not a DTD.
xmlDtdPtr ParseDtd(const QByteArray &bytes, TValidityErrors &errors)
{
    TStructuredErrorScope scope(&errors);
    TDomEntityGuard guard;
    xmlParserInputBufferPtr input =
        xmlParserInputBufferCreateMem(bytes.constData(), int(bytes.size()), XML_CHAR_ENCODING_NONE);
    // When no input buffer can be made, the result is null and errors.first stays empty, so Dtd
    // reports the format error without a reason.
    if (!input)
        return nullptr;
    // xmlIOParseDTD frees input.
    return xmlIOParseDTD(nullptr, input, XML_CHAR_ENCODING_NONE);
}

// Validates doc against dtd alone (the file's own DOCTYPE is not followed).
// Empty when valid, else the first error with its line.
QString ValidateAgainst(xmlDocPtr doc, xmlDtdPtr dtd)
{
    TValidityErrors errors;
    bool valid = false;
    {
        TStructuredErrorScope scope(&errors);
        TDomEntityGuard guard;
        xmlValidCtxtPtr context = xmlNewValidCtxt();
        if (!context)
            return QStringLiteral("XML 验证器无法启动");
        // xmlValidateDtd returns 1 for a valid document; 0 and -1 both count as invalid here.
        valid = xmlValidateDtd(context, doc, dtd) == 1;
        xmlFreeValidCtxt(context);
    }
    if (valid)
        return QString();
    // An invalid result that collected no message gets a generic text.
    if (errors.first.isEmpty())
        return QStringLiteral("结构不符");
    return errors.line > 0 ? QStringLiteral("第 %1 行：%2").arg(errors.line).arg(errors.first) : errors.first;
}

// ---- One file ----

QString AttributeOf(xmlNodePtr node, const char *name)
{
    if (!node)
        return QString();
    // xmlGetProp returns a copy that has to be released with xmlFree.
    xmlChar *value = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
    if (!value)
        return QString();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(value));
    xmlFree(value);
    return text;
}

xmlNodePtr FirstChildElementNamed(xmlNodePtr parent, const char *name)
{
    for (xmlNodePtr child = parent ? parent->children : nullptr; child; child = child->next) {
        // Names are compared without regard to letter case, so an element "taxpayer" matches
        // "TAXPAYER".
        if (child->type == XML_ELEMENT_NODE
            && QString::fromUtf8(reinterpret_cast<const char *>(child->name)).compare(
                   QLatin1String(name), Qt::CaseInsensitive) == 0)
            return child;
    }
    return nullptr;
}

QString FolderOf(const QString &path)
{
    // The absolute folder ends in "/" so that file names can be appended directly.
    return QFileInfo(path).absolutePath() + QLatin1Char('/');
}

// What a worker keeps between files: its script engine and the DTDs it
// has parsed.
class TBatchWorker {
public:
    // dtds and options are held by reference; both belong to RunBatchChecks and outlive every
    // worker.
    TBatchWorker(const std::map<QString, TDtdSource> &dtds, const TBatchOptions &options)
        : dtds_(dtds), options_(options)
    {
    }
    ~TBatchWorker()
    {
        // Only this worker's parsed copies are freed; null entries stand for DTDs that could not
        // be parsed.
        for (auto &[code, dtd] : parsed_) {
            if (dtd)
                xmlFreeDtd(dtd);
        }
    }
    TBatchWorker(const TBatchWorker &) = delete;
    TBatchWorker &operator=(const TBatchWorker &) = delete;

    // The worker does not own the engine: WorkOn's unique_ptr does, and it can swap the engine
    // between files.
    void SetHost(TScriptHost *host) { host_ = host; }
    TBatchFileResult Check(const QString &path, const QString &code);

private:
    // The parsed DTD of code, or null with why in *error.
    xmlDtdPtr Dtd(const QString &code, QString *error);
    void VerifyCrc(TBatchFileResult &result, xmlDocPtr doc, const QByteArray &bytes);
    void RunScript(TBatchFileResult &result);
    static void Fail(TBatchFileResult &result, const QString &message);

    TScriptHost *host_ = nullptr;
    const std::map<QString, TDtdSource> &dtds_;
    const TBatchOptions &options_;
    // Holds one entry per code this worker has needed, including null for a failure, so each DTD
    // is parsed once per worker.
    std::map<QString, xmlDtdPtr> parsed_;
    // Has the same keys as parsed_; the value is empty when the parse succeeded.
    std::map<QString, QString> parseErrors_;
};

void TBatchWorker::Fail(TBatchFileResult &result, const QString &message)
{
    // Keeps only the first message, so a later step cannot hide the earliest cause.
    if (result.message.isEmpty())
        result.message = message;
}

xmlDtdPtr TBatchWorker::Dtd(const QString &code, QString *error)
{
    // A cached failure comes back as null with its stored error, so a broken DTD is not parsed
    // again.
    const auto known = parsed_.find(code);
    if (known != parsed_.end()) {
        *error = parseErrors_[code];
        return known->second;
    }
    // at() throws for an unknown code. ReadDtds made an entry for every code in the file list, so
    // codes from that list are always found.
    const TDtdSource &source = dtds_.at(code);
    xmlDtdPtr dtd = nullptr;
    QString why = source.error;
    if (why.isEmpty()) {
        TValidityErrors errors;
        dtd = ParseDtd(source.bytes, errors);
        if (!dtd)
            why = QStringLiteral("类型定义文件“%1”格式错误：%2").arg(source.name, errors.first);
    }
    parsed_[code] = dtd;
    parseErrors_[code] = why;
    *error = why;
    return dtd;
}

// The window's steps 7 to 10 on the bytes already read: the CRC document
// named by the root's CRC attribute, in the file's folder, must record the
// CRC text of exactly these bytes under the file's name.
void TBatchWorker::VerifyCrc(TBatchFileResult &result, xmlDocPtr doc, const QByteArray &bytes)
{
    const QString folder = FolderOf(result.path);
    const QString crcName = AttributeOf(xmlDocGetRootElement(doc), "CRC");
    // The verdict is set to Fail first so that every early return leaves it failed; only the last
    // line sets Pass.
    result.crc = TBatchVerdict::Fail;
    try {
        // With no CRC attribute the folder stands for the path, and the message then names only
        // the folder.
        const QString crcPath = crcName.isEmpty() ? folder : ResolveInFolder(folder, crcName);
        if (crcName.isEmpty() || !FileExistsAnyCase(crcPath)) {
            Fail(result, FormatText(QStringLiteral("数据验证文件 “%S” 不存在！"), {folder + crcName}));
            return;
        }
        QString recorded;
        if (!LookupCrcValue(crcPath, FileNamePart(result.path), recorded)) {
            Fail(result, FormatText(QStringLiteral("无法读取验证文件“%S”的数据！"), {crcPath}));
            return;
        }
        // A CRC-32 in the usual form: it starts at all ones and inverts the result. It is taken
        // over the same bytes that were parsed, so the file is read only once. The comparison
        // ignores letter case.
        const QString actual = CrcText(~CrcUpdate(0xFFFFFFFFu, bytes.constData(), bytes.size()));
        if (recorded.compare(actual, Qt::CaseInsensitive) != 0) {
            Fail(result, QStringLiteral("申报文件的CRC检验值不正确，申报文件数据已被修改或不完整！"));
            return;
        }
    } catch (const TUserError &error) {
        Fail(result, error.Message());
        return;
    }
    result.crc = TBatchVerdict::Pass;
}

// The window's steps 12 and 14, the results kept in memory.
void TBatchWorker::RunScript(TBatchFileResult &result)
{
    QString text;
    QElapsedTimer timer;
    timer.start();
    try {
        // The script receives the file's path as its only argument and returns its results as
        // text.
        text = host_->Run(result.schemaCode + kCheckFileSuffix, {result.path}).toString();
    } catch (const TScriptError &error) {
        // The time is taken here because the early return below skips the later measurement.
        result.scriptNs = timer.nsecsElapsed();
        // An engine failure without an error number is ignored, as the
        // window ignores it: the results are empty.
        if (error.Number() != 0) {
            result.script = error.Number() == ScriptErrorNumber::TimedOut ? TScriptOutcome::TimedOut
                                                                         : TScriptOutcome::Failed;
            Fail(result, error.Message());
            return;
        }
    }
    // When scriptNs is still zero, the script returned normally; a failure without an error number
    // has already set it in the catch.
    if (result.scriptNs == 0)
        result.scriptNs = timer.nsecsElapsed();

    TCheckResult read;
    try {
        // Results that cannot be read mark the script as failed, with a fixed message.
        ReadCheckResults(TIniFile::FromBytes(ResultsFileBytes(text)), read);
    } catch (const TUserError &) {
        result.script = TScriptOutcome::Failed;
        Fail(result, QStringLiteral("读取检查结果文件时发生错误！"));
        return;
    }
    const QString swsbh = read.basicInfo.value(QStringLiteral("纳税人识别号"));
    const QString period = read.basicInfo.value(QStringLiteral("所属区间"));
    // The identifier and period from the results replace the values read from the XML only when
    // they are not empty.
    if (!swsbh.isEmpty())
        result.taxpayerId = swsbh;
    if (!period.isEmpty())
        result.period = period;
    for (const TResultRow &row : read.rows) {
        if (row.kind == TResultRow::Kind::Error) {
            result.errors.append(row.text);
        } else {
            const qsizetype equals = row.text.indexOf(QLatin1Char('='));
            // A row that is not an error is "name=value": "SUM=10" gives name SUM and value 10. A
            // row without "=" keeps its whole text as the name with an empty value, because
            // left(-1) returns the whole string.
            result.totals.append({row.text.left(equals), equals < 0 ? QString() : row.text.mid(equals + 1)});
        }
    }
    result.errorCount = read.errorCount;
    // The outcome follows the count the results file reports, not the number of error rows.
    result.script = read.errorCount > 0 ? TScriptOutcome::Errors : TScriptOutcome::Clean;

    // The results file is written next to the declaration. A failed save turns even a clean result
    // into Failed.
    if (options_.save) {
        const QString name = ResultsFileName(FolderOf(result.path), result.schemaCode, period, swsbh);
        try {
            WriteFileAtomically(name, EncodeGbk(ResultsText(read.rows)));
            result.savedTo = name;
        } catch (const TUserError &error) {
            result.script = TScriptOutcome::Failed;
            Fail(result, error.Message());
        }
    }
}

TBatchFileResult TBatchWorker::Check(const QString &path, const QString &code)
{
    TBatchFileResult result;
    result.path = path;
    result.schemaCode = code;

    QByteArray bytes;
    std::unique_ptr<TXMLDocument> document;
    try {
        bytes = ReadFileBytes(path);
        document = TXMLDocument::FromBytes(bytes, path);
    } catch (const TUserError &error) {
        // Unreadable or not well-formed: nothing can be verified.
        result.dtd = bytes.isNull() ? TBatchVerdict::Skipped : TBatchVerdict::Fail;
        Fail(result, error.Message());
        return result;
    }
    xmlDocPtr doc = document->Raw();
    xmlNodePtr root = xmlDocGetRootElement(doc);
    // The period and taxpayer come from the XML first; the script's results may replace them
    // later.
    result.period = AttributeOf(root, "SSSQ");
    result.taxpayerId = AttributeOf(FirstChildElementNamed(root, "TAXPAYER"), "SWSBH");

    // The CRC check runs before the DTD check, so its message wins under Fail's first-message
    // rule.
    VerifyCrc(result, doc, bytes);

    QString dtdError;
    xmlDtdPtr dtd = Dtd(code, &dtdError);
    if (dtd) {
        const QString invalid = ValidateAgainst(doc, dtd);
        result.dtd = invalid.isEmpty() ? TBatchVerdict::Pass : TBatchVerdict::Fail;
        if (!invalid.isEmpty())
            Fail(result, QStringLiteral("申报文件不符合类型定义文件“%1”：%2").arg(dtds_.at(code).name, invalid));
    } else {
        result.dtd = TBatchVerdict::Fail;
        Fail(result, dtdError);
    }
    // The DOM is freed before the script runs; the script is given the path, not this document.
    document.reset();

    // As in the window: no script for a file that is not proved whole, nor
    // without the DTD its DOM validates against.
    if (result.crc == TBatchVerdict::Pass && dtd)
        RunScript(result);
    return result;
}

// ---- The run ----

struct TSharedRun {
    // These are references to locals of RunBatchChecks. next hands out file indexes, progressMutex
    // guards done and the progress callback, and engineNs adds up engine rebuild times from all
    // threads.
    const QList<QPair<QString, QString>> &files;
    std::vector<TBatchFileResult> &results;
    const std::map<QString, TDtdSource> &dtds;
    const TBatchOptions &options;
    const TBatchProgress &progress;
    std::atomic<int> next{0};
    std::mutex progressMutex;
    int done = 0;
    std::atomic<qint64> engineNs{0};
};

using TEngineFactory = std::function<std::unique_ptr<TScriptHost>()>;

// Checks files until none is left. The engine is made anew after every
// kFilesPerEngine files: the script host keeps every DOM object a script
// ever touched alive for the engine's lifetime, so one engine over a
// thousand declarations would hold all of them and collect ever slower.
void WorkOn(TSharedRun &run, std::unique_ptr<TScriptHost> host, const TEngineFactory &makeEngine)
{
    // Measured on 200-record declarations: 32 keeps the collector's work
    // small; 100 doubled the script's time for no gain in engine making.
    constexpr int kFilesPerEngine = 32;
    // Set on each worker's own thread, because the threads call this separately.
    xmlSetGenericErrorFunc(nullptr, IgnoreGeneric);
    TBatchWorker worker(run.dtds, run.options);
    const int total = int(run.files.size());
    int checked = 0;
    // next++ is an atomic fetch-and-add, so each index goes to exactly one thread. With 3 files
    // and 2 threads, indexes 0 to 2 are shared out, and each thread stops once it draws 3 or more.
    for (int index = run.next++; index < total; index = run.next++) {
        // After 32 files a new engine replaces the old one. If making it fails, the old engine
        // goes on, and the counter still resets, so the next attempt comes 32 files later.
        if (checked == kFilesPerEngine) {
            QElapsedTimer timer;
            timer.start();
            try {
                std::unique_ptr<TScriptHost> fresh = makeEngine();
                host = std::move(fresh);
            } catch (const std::exception &) {
                // The old engine goes on.
            }
            run.engineNs += timer.nsecsElapsed();
            checked = 0;
        }
        ++checked;
        // The pointer is set again for every file because the engine may have just been replaced.
        worker.SetHost(host.get());
        const auto &[path, code] = run.files.at(index);
        TBatchFileResult result;
        try {
            result = worker.Check(path, code);
        } catch (const std::exception &error) {
            result.path = path;
            result.schemaCode = code;
            result.script = TScriptOutcome::Failed;
            result.message = QString::fromUtf8(error.what());
        }
        // Each slot is written by one thread only, and the vector was sized in advance, so no lock
        // is needed here.
        run.results[size_t(index)] = std::move(result);
        // Progress calls are serialised; done counts files in the order they finish, not by index.
        std::lock_guard<std::mutex> lock(run.progressMutex);
        ++run.done;
        if (run.progress)
            run.progress(run.done, total);
    }
}

std::map<QString, TDtdSource> ReadDtds(const QList<QPair<QString, QString>> &files)
{
    std::map<QString, TDtdSource> dtds;
    for (const auto &file : files) {
        const QString &code = file.second;
        // One entry is made per code, however many files share it.
        if (dtds.count(code))
            continue;
        TDtdSource source;
        source.name = DtdFileName(code);
        const QString path = ResolveInFolder(TApplicationInfo::DSDir(), source.name);
        try {
            if (!FileExistsAnyCase(path))
                source.error = QStringLiteral("类型定义文件“%1”不存在！").arg(path);
            else
                source.bytes = ReadFileBytes(path);
        } catch (const TUserError &error) {
            source.error = error.Message();
        }
        dtds.emplace(code, source);
    }
    return dtds;
}

void RequireFolders(const QStringList &folders)
{
    for (const QString &folder : folders) {
        if (!QFileInfo(folder).isDir()) {
            const QString shown = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
            throw TUserError(FormatText(QStringLiteral("指定的路径 “%S” 不存在！"), {shown}));
        }
    }
}

// The schema codes as the schema register "SchemaManager.xml" writes them
// ("YSFPCGL"), by the lower-case code of the check script. A register that
// cannot be read gives none: the script's codes are shown as they are.
QHash<QString, QString> RegisterCodes()
{
    QHash<QString, QString> codes;
    try {
        TSchemaRegister schemas;
        // Saving is turned off so that the batch run never writes the register.
        schemas.SetSaveOnClose(false);
        schemas.Open(TApplicationInfo::AppFile(QStringLiteral("SchemaManager.xml")));
        for (const XmlSchemaManager::TXMLSCHEMAType &schema : schemas.Schemas().Items()) {
            const QString name = schema.NAME().trimmed();
            // When codes differ only in letter case, the first spelling is kept.
            if (!name.isEmpty() && !codes.contains(name.toLower()))
                codes.insert(name.toLower(), name);
        }
    } catch (const std::exception &) {
        // Any exception throws away the codes read so far, so the script's own codes are shown.
        codes.clear();
    }
    return codes;
}

bool MatchesMask(const QString &name, const QString &code)
{
    static const QString suffix = QStringLiteral("_jk.xml");
    // The name has to start with the code, end with "_jk.xml" (letter case ignored) and be long
    // enough for both. For example, "ABC202401_JK.XML" matches the code "abc".
    return name.size() >= code.size() + suffix.size() && name.startsWith(code, Qt::CaseInsensitive)
        && name.endsWith(suffix, Qt::CaseInsensitive);
}

} // namespace

bool TBatchFileResult::Passed() const
{
    // All three checks have to pass with no message; a skipped DTD check or a script that did not
    // run counts as not passed.
    return crc == TBatchVerdict::Pass && dtd == TBatchVerdict::Pass && script == TScriptOutcome::Clean
        && message.isEmpty();
}

QString BatchVerdictText(TBatchVerdict verdict)
{
    switch (verdict) {
    case TBatchVerdict::Pass:
        return QStringLiteral("pass");
    case TBatchVerdict::Fail:
        return QStringLiteral("fail");
    case TBatchVerdict::Skipped:
        break;
    }
    // Skipped, and any value not listed above, prints as "-".
    return QStringLiteral("-");
}

QString ScriptOutcomeText(TScriptOutcome outcome)
{
    switch (outcome) {
    case TScriptOutcome::Clean:
        return QStringLiteral("pass");
    case TScriptOutcome::Errors:
        return QStringLiteral("errors");
    case TScriptOutcome::Failed:
        return QStringLiteral("error");
    case TScriptOutcome::TimedOut:
        return QStringLiteral("timeout");
    case TScriptOutcome::NotRun:
        break;
    }
    // NotRun, and any value not listed above, prints as "-".
    return QStringLiteral("-");
}

QList<QPair<QString, QString>> FindInterfaceFiles(const QStringList &folders, const QStringList &schemaCodes)
{
    QList<QPair<QString, QString>> found;
    QSet<QString> seen;
    // All folders are checked before any is walked, so a missing one raises before any work is
    // done.
    RequireFolders(folders);
    for (const QString &folder : folders) {
        const QFileInfo info(folder);
        // Links to folders are not followed: a link back up the tree would
        // never end.
        QDirIterator it(info.absoluteFilePath(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = it.fileName();
            QString best;
            for (const QString &code : schemaCodes) {
                // The longest matching code wins: if "abc" and "abcd" both match "abcd01_jk.xml",
                // the file gets "abcd".
                if (code.size() > best.size() && MatchesMask(name, code))
                    best = code;
            }
            if (best.isEmpty())
                continue;
            const QFileInfo file(path);
            // The canonical path catches the same file reached twice through overlapping folders
            // or links.
            const QString canonical = file.canonicalFilePath();
            if (seen.contains(canonical))
                continue;
            seen.insert(canonical);
            found.append({QDir::cleanPath(file.absoluteFilePath()), best});
        }
    }
    // Sorting by path makes the row order independent of how the folders were walked and of thread
    // timing.
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return found;
}

TBatchRun RunBatchChecks(const TBatchOptions &options, const TBatchProgress &progress)
{
    const QString scriptPath = options.scriptPath.isEmpty() ? TApplicationInfo::AppFile(QStringLiteral("Check.js"))
                                                            : options.scriptPath;
    RequireFolders(options.folders);
    xmlInitParser();
    QElapsedTimer engineTimer;
    engineTimer.start();
    std::unique_ptr<TScriptHost> host = TScriptHost::CreateScriptEngine(scriptPath, options.timeoutMs);
    const qint64 firstEngineNs = engineTimer.nsecsElapsed();

    QStringList codes;
    // GetSchemaList is called with one null argument; its codes are kept as the script writes
    // them.
    for (const TSchemaEntry &entry : ParseSchemaList(host->Run(QStringLiteral("GetSchemaList"), {QVariant()}).toString()))
        codes.append(entry.code);
    const QHash<QString, QString> registerCodes = RegisterCodes();
    const auto shownCode = [&registerCodes](const QString &code) { return registerCodes.value(code, code); };
    if (!options.schemaCode.isEmpty()) {
        // Only the option is lower-cased, so "--schema ABC" finds a script code "abc" but not one
        // written "ABC".
        const QString wanted = options.schemaCode.toLower();
        if (!codes.contains(wanted)) {
            QStringList shown;
            for (const QString &code : codes)
                shown.append(shownCode(code));
            throw TBatchUsageError(QStringLiteral("检查脚本不认识模式“%1”，可用的模式：%2")
                                       .arg(options.schemaCode, shown.join(QStringLiteral(", "))));
        }
        codes = QStringList{wanted};
    }

    const QList<QPair<QString, QString>> files = FindInterfaceFiles(options.folders, codes);
    if (files.isEmpty()) {
        throw TUserError(FormatText(QStringLiteral("在路径“%S”下没有发现相关的申报文件，请检查！"),
                                    {options.folders.join(QStringLiteral("”、“"))}));
    }
    // The DTDs are read after the file list so that only the codes in use are loaded.
    const std::map<QString, TDtdSource> dtds = ReadDtds(files);

    TBatchRun run;
    run.files.resize(size_t(files.size()));
    // Without a positive job count the core count is used, and the result is limited to the number
    // of files. For example, 8 cores and 3 files give 3 jobs.
    run.jobs = std::clamp(options.jobs > 0 ? options.jobs : QThread::idealThreadCount(), 1, int(files.size()));
    TSharedRun shared{files, run.files, dtds, options, progress, {0}, {}, 0, {0}};

    // The engine made for the schema list works on this thread; every other
    // worker makes its own on its own thread (an engine stays on the thread
    // that made it). A worker whose engine cannot be made leaves its share
    // to the others.
    const TEngineFactory makeEngine = [&scriptPath, &options] {
        return TScriptHost::CreateScriptEngine(scriptPath, options.timeoutMs);
    };
    std::vector<std::unique_ptr<QThread>> threads;
    // The count starts at 1 because the calling thread is the first worker.
    for (int i = 1; i < run.jobs; ++i) {
        threads.emplace_back(QThread::create([&shared, &makeEngine] {
            std::unique_ptr<TScriptHost> own;
            try {
                own = makeEngine();
            } catch (const std::exception &) {
                // A thread whose engine cannot be made returns before it takes any index.
                return;
            }
            WorkOn(shared, std::move(own), makeEngine);
        }));
        threads.back()->start();
    }
    // The calling thread works with the schema-list engine. If every other thread fails to start
    // its engine, this one checks all the files.
    WorkOn(shared, std::move(host), makeEngine);
    // The threads use shared, a local, so all of them have to finish before it or the results are
    // read.
    for (auto &thread : threads)
        thread->wait();

    for (TBatchFileResult &file : run.files) {
        // Register spellings are applied once, after all threads have finished.
        file.schemaName = shownCode(file.schemaCode);
        run.scriptNs += file.scriptNs;
    }
    // Adds the first engine's time to the rebuild times; the engines the other threads make at
    // their start are not timed.
    run.engineNs = shared.engineNs + firstEngineNs;
    return run;
}

// ---- The command line ----

namespace {

QString Cell(QString text)
{
    // Tabs and line breaks become spaces so that each row stays one line with fixed columns; a
    // cell of only white space becomes empty.
    for (QChar &c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return text.simplified().isEmpty() ? QString() : text;
}

QString TotalsText(const TBatchFileResult &file)
{
    QStringList parts;
    for (const auto &[name, value] : file.totals)
        parts.append(name + QLatin1Char('=') + value);
    return parts.join(QStringLiteral("; "));
}

void WriteRow(QTextStream &out, const TBatchFileResult &file)
{
    // The error count is shown only when the script produced results; otherwise the column shows
    // "-".
    const QString errors = file.script == TScriptOutcome::Clean || file.script == TScriptOutcome::Errors
        ? QString::number(file.errorCount) : QStringLiteral("-");
    QString message = file.message;
    // Without a message of its own, the row shows the script's first error.
    if (message.isEmpty() && !file.errors.isEmpty())
        message = file.errors.first();
    const QStringList cells = {file.path, file.schemaName, file.taxpayerId, file.period,
                               BatchVerdictText(file.crc), BatchVerdictText(file.dtd),
                               ScriptOutcomeText(file.script), errors, TotalsText(file), message};
    QStringList clean;
    for (const QString &cell : cells)
        clean.append(Cell(cell));
    out << clean.join(QLatin1Char('\t')) << '\n';
}

void WriteJsonRow(QTextStream &out, const TBatchFileResult &file)
{
    QJsonArray totals;
    for (const auto &[name, value] : file.totals)
        totals.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("value"), value}});
    QJsonObject row{
        {QStringLiteral("path"), file.path},
        {QStringLiteral("schema"), file.schemaName},
        {QStringLiteral("taxpayer"), file.taxpayerId},
        {QStringLiteral("period"), file.period},
        {QStringLiteral("crc"), BatchVerdictText(file.crc)},
        {QStringLiteral("dtd"), BatchVerdictText(file.dtd)},
        {QStringLiteral("script"), ScriptOutcomeText(file.script)},
        {QStringLiteral("totals"), totals},
        {QStringLiteral("errors"), QJsonArray::fromStringList(file.errors)},
        {QStringLiteral("passed"), file.Passed()},
    };
    if (file.script == TScriptOutcome::Clean || file.script == TScriptOutcome::Errors)
        row.insert(QStringLiteral("errorCount"), file.errorCount);
    if (!file.message.isEmpty())
        row.insert(QStringLiteral("message"), file.message);
    if (!file.savedTo.isEmpty())
        row.insert(QStringLiteral("saved"), file.savedTo);
    out << QString::fromUtf8(QJsonDocument(row).toJson(QJsonDocument::Compact)) << '\n';
}

struct TBatchCommand {
    TBatchOptions options;
    bool json = false;
};

TBatchCommand ParseArguments(const QStringList &arguments)
{
    TBatchCommand command;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // Both options take the next argument as their value; a missing value is a usage error.
        if (argument == QLatin1String("--schema") || argument == QLatin1String("--jobs")) {
            if (i + 1 >= arguments.size())
                throw TBatchUsageError(QStringLiteral("%1 后缺少参数").arg(argument));
            const QString value = arguments.at(++i);
            if (argument == QLatin1String("--schema")) {
                if (value.trimmed().isEmpty())
                    throw TBatchUsageError(QStringLiteral("--schema 后缺少模式代码"));
                command.options.schemaCode = value.trimmed();
            } else {
                bool ok = false;
                command.options.jobs = value.toInt(&ok);
                if (!ok || command.options.jobs < 1)
                    throw TBatchUsageError(QStringLiteral("--jobs 需要一个正整数：%1").arg(value));
            }
        } else if (argument == QLatin1String("--save")) {
            command.options.save = true;
        } else if (argument == QLatin1String("--json")) {
            command.json = true;
        } else if (argument == QLatin1String("--")) {
            // After "--" every argument is a folder, even one that starts with "--".
            command.options.folders.append(arguments.mid(i + 1));
            break;
        } else if (argument.startsWith(QLatin1String("--"))) {
            // Unknown "--" options are usage errors, but a single-dash argument such as "-x" is
            // taken as a folder.
            throw TBatchUsageError(QStringLiteral("未知的选项：%1").arg(argument));
        } else {
            command.options.folders.append(argument);
        }
    }
    if (command.options.folders.isEmpty())
        throw TBatchUsageError(QStringLiteral("没有指定要检查的文件夹"));
    return command;
}

} // namespace

QString BatchUsage()
{
    return QStringLiteral(
        "用法: vettra [--workspace DIR] --batch [--schema CODE] [--save] [--json] [--jobs N] FOLDER...\n"
        "  检查各文件夹（含子文件夹）中的全部申报文件：CRC 验证文件、类型定义文件（DS 文件夹）\n"
        "  和检查脚本 Check.js 的 \"_CheckFile\"；每个文件输出一行，最后一行为汇总。\n"
        "  --schema CODE  只检查该模式的申报文件\n"
        "  --save         把每个文件的检查结果保存到它旁边的 \"…_检查结果.txt\"\n"
        "  --json         每行输出一个 JSON 对象（默认为制表符分隔的文本，首行为列名）\n"
        "  --jobs N       同时检查的文件数（默认为处理器核数）\n"
        "  退出状态: 0 全部通过, 1 有文件未通过或无法检查, 2 命令行错误\n");
}

int RunBatch(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    TBatchCommand command;
    try {
        // A command-line error gives exit status 2 together with the usage.
        command = ParseArguments(arguments);
    } catch (const TUserError &error) {
        err << error.Message() << '\n' << BatchUsage();
        err.flush();
        return 2;
    }

    TBatchRun run;
    try {
        QElapsedTimer shown;
        shown.start();
        run = RunBatchChecks(command.options, [&err, &shown](int done, int total) {
            // About five lines a second, and always the last one.
            if (done == total || shown.elapsed() >= 200) {
                err << QStringLiteral("已检查 %1/%2").arg(done).arg(total) << '\n';
                err.flush();
                shown.restart();
            }
        });
    } catch (const TBatchUsageError &error) {
        err << error.Message() << '\n' << BatchUsage();
        err.flush();
        return 2;
    } catch (const TUserError &error) {
        err << error.Message() << '\n';
        err.flush();
        return 1;
    } catch (const TSilentAbort &) {
        // TSilentAbort ends with status 1 and no message.
        return 1;
    }

    if (!command.json)
        out << "path\tschema\ttaxpayer\tperiod\tcrc\tdtd\tscript\terrors\ttotals\tmessage\n";
    int passed = 0;
    for (const TBatchFileResult &file : run.files) {
        if (file.Passed())
            ++passed;
        if (command.json)
            WriteJsonRow(out, file);
        else
            WriteRow(out, file);
    }
    const int total = int(run.files.size());
    if (command.json) {
        const QJsonObject summary{{QStringLiteral("summary"), true},
                                  {QStringLiteral("files"), total},
                                  {QStringLiteral("passed"), passed},
                                  {QStringLiteral("failed"), total - passed}};
        out << QString::fromUtf8(QJsonDocument(summary).toJson(QJsonDocument::Compact)) << '\n';
    } else {
        out << QStringLiteral("# 共检查 %1 个申报文件：通过 %2 个，未通过 %3 个").arg(total).arg(passed).arg(total - passed)
            << '\n';
    }
    out.flush();
    // RunBatchChecks raises when it finds no files, so total is never zero here, and 0 means every
    // file passed.
    return passed == total ? 0 : 1;
}
