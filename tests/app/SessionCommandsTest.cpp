/*
 * Tests of the session's unit and report commands, each run on a fresh demo workspace from the
 * SessionTest fixture. A test starts a TClientSession and scripts the dialogs through prompts and
 * the message boxes through messages. It then runs a command inside RunCommand and checks the
 * navigation tree, the taxpayer register, the file register and the files on disk. RunCommand's
 * boolean result is read as whether the command finished or was refused. A prompt or answer must
 * be set before the command that uses it runs, since the command reads it while it runs.
 */
#include "SessionFixtures.h"

#include "FileSizeLimit.h"
#include "app/utils/CommandRunner.h"
#include "app/utils/MessageBox.h"
#include "app/utils/WorkspaceSetup.h"
#include "reportdata/XmlDataSet.h"

#include <QFile>

namespace {

// Schema code whose reports these tests create, open and delete; a report's data file is named by
// the code plus the period, e.g. YSFPCGL200603.xml for period 200603.
const QString kInvoices = QStringLiteral("YSFPCGL");
// A taxpayer code that is not in the demo registers, so NewUnit accepts it.
const QString kNewCode = QStringLiteral("440300708461136");

// The new unit's node is selected and gets three schema children, and the code is entered in both
// registers; its Data folder appears only with its first report.
TEST_F(SessionTest, NewUnitIsAddedToBothRegistersAndTheTree)
{
    TClientSession &s = Start();
    prompts.newUnit = TTaxPayerInfo{kNewCode, QStringLiteral("南岭电子有限公司"), QString()};
    // ASSERT rather than EXPECT because the checks below dereference the selected node.
    ASSERT_TRUE(RunCommand([&] { s.NewUnit(); }));
    TTreeNode *node = s.Selected();
    ASSERT_EQ(node->Kind(), TNodeKind::TaxPayer);
    EXPECT_EQ(node->Caption(), QStringLiteral("南岭电子有限公司"));
    EXPECT_EQ(node->ChildCount(), 3);
    EXPECT_EQ(node->Child(1)->Schema().SWSBH, kNewCode);
    EXPECT_GE(s.TaxPayers().Find(kNewCode), 0);
    const int entry = s.Files().FindTaxpayer(kNewCode);
    ASSERT_GE(entry, 0);
    // FindFileList finds the FJWZFPCGL list of the new entry at index 2.
    EXPECT_EQ(s.Files().FindFileList(entry, QStringLiteral("FJWZFPCGL")), 2);
    EXPECT_FALSE(QFile::exists(workspace.file(QStringLiteral("Data/") + kNewCode))); // made with the first report

    // The same code in another letter case is refused and the existing unit selected.
    prompts.newUnit = TTaxPayerInfo{QStringLiteral("320583ma1q8r2t6w"), QStringLiteral("重复"), QString()};
    // The lower-case spelling of a demo code is refused, so codes are compared without regard to
    // case; the refusal shows a message, selects the existing unit and returns false. The register
    // keeps four units: the three demo units plus the one just added.
    EXPECT_FALSE(RunCommand([&] { s.NewUnit(); }));
    EXPECT_EQ(messages.last(), QStringLiteral("此纳税人识别号已经存在!"));
    EXPECT_EQ(s.Selected(), Node(kChengchuan));
    EXPECT_EQ(s.TaxPayers().Enumerate().size(), 4);

    // A cancelled dialog changes nothing.
    prompts.newUnit.reset();
    // A reset prompt stands for a cancelled dialog; RunCommand still returns true, so a cancel is
    // not treated as a failure.
    EXPECT_TRUE(RunCommand([&] { s.NewUnit(); }));
    EXPECT_EQ(s.Tree().Root()->ChildCount(), 4);
}

// Under collection type cgsk with both registers emptied, the new-unit command is offered only
// while no unit exists, and deleting the only unit offers it again.
TEST_F(SessionTest, ASingleUnitCollectionTypeOffersTheNewUnitOnlyWhileThereIsNone)
{
    // Config and documents are written before Start so that the session reads them when it starts.
    SetConfig(QStringLiteral("CJLX"), QStringLiteral("cgsk"));
    WriteDocument(QStringLiteral("TaxPayers.xml"), QStringLiteral("<TAXPAYERS>\r\n</TAXPAYERS>\r\n"));
    WriteDocument(QStringLiteral("FileManager.xml"), QStringLiteral("<FILEMANAGER>\r\n</FILEMANAGER>\r\n"));
    TClientSession &s = Start();
    // The command text and the search box both follow the collection type.
    EXPECT_EQ(s.CollectionTexts().newUnitCommand, QStringLiteral("新增税务机关(&N)"));
    EXPECT_FALSE(s.CollectionTexts().searchBoxVisible);
    EXPECT_TRUE(s.Offer().newUnit.visible);
    prompts.newUnit = TTaxPayerInfo{QStringLiteral("1370211"), QStringLiteral("青岛市税务局"), QString()};
    ASSERT_TRUE(RunCommand([&] { s.NewUnit(); }));
    s.Select(s.Tree().Root());
    EXPECT_FALSE(s.Offer().newUnit.visible);
    EXPECT_FALSE(s.Offer().newUnitButton);
    // Deleting the only unit offers it again.
    s.Select(s.Tree().Root()->Child(0));
    // IdOk confirms the deletion warning that DeleteUnit shows.
    messages.Answer(TMessageBox::IdOk);
    ASSERT_TRUE(RunCommand([&] { s.DeleteUnit(); }));
    EXPECT_EQ(s.Selected(), s.Tree().Root());
    EXPECT_TRUE(s.Offer().newUnit.visible);
}

// Surrounding spaces are trimmed from the new name, which reaches both the node and the stored
// record; the code fields and the unit's reports are left as they were.
TEST_F(SessionTest, RenameChangesTheNameButNotTheCode)
{
    TClientSession &s = Start();
    s.Select(Node(kQinglan));
    prompts.unitName = QStringLiteral("  青岚重工有限公司 ");
    ASSERT_TRUE(RunCommand([&] { s.RenameUnit(); }));
    TTreeNode *node = Node(kQinglan);
    EXPECT_EQ(node->Caption(), QStringLiteral("青岚重工有限公司"));
    EXPECT_EQ(node->TaxPayer().NSRMC, QStringLiteral("青岚重工有限公司"));
    const TTaxPayerRec stored = s.TaxPayers().Enumerate().first();
    EXPECT_EQ(stored.NSRMC, QStringLiteral("青岚重工有限公司"));
    EXPECT_EQ(stored.SWJGDM, QStringLiteral("137021100"));
    EXPECT_EQ(node->Child(0)->ChildCount(), 2); // its reports stay attached
}

// Cancelling the confirmation removes nothing yet still returns true. Confirming removes the unit
// from the tree and both registers, while the report already open stays the same object and its
// data file stays on disk.
TEST_F(SessionTest, DeletingTheUnitWhoseReportIsOpenKeepsTheReportOpen)
{
    TClientSession &s = Start();
    s.Select(Node(kQinglan, kInvoices, QStringLiteral("200602")));
    // Kept so that the open data set can be compared after the unit is gone.
    TXmlDataSet *open = s.OpenReportDataSet();
    s.Select(Node(kQinglan));
    messages.Answer(TMessageBox::IdCancel);
    ASSERT_TRUE(RunCommand([&] { s.DeleteUnit(); }));
    EXPECT_EQ(messages.last(), QStringLiteral("您确认要删除此单位 \"青岚机械制造有限公司\" 吗?"));
    EXPECT_EQ(messages.shown().last().flags, TMessageBox::WarningOkCancelDefaultCancel);
    // Three units before and after the cancel; the demo workspace holds three.
    EXPECT_EQ(s.Tree().Root()->ChildCount(), 3);

    messages.Answer(TMessageBox::IdOk);
    ASSERT_TRUE(RunCommand([&] { s.DeleteUnit(); }));
    EXPECT_EQ(s.Tree().Root()->ChildCount(), 2);
    EXPECT_LT(s.TaxPayers().Find(kQinglan), 0);
    EXPECT_LT(s.Files().FindTaxpayer(kQinglan), 0);
    EXPECT_EQ(s.OpenReportDataSet(), open);
    EXPECT_TRUE(QFile::exists(workspace.file(QStringLiteral("Data/") + kQinglan + QStringLiteral("/YSFPCGL200602.xml"))));
    s.Select(Node(kChengchuan, QStringLiteral("HGWSPZ"), QStringLiteral("200602")));
    // Selecting another unit's report replaces the open report, so the kept one did not block
    // opening a new one.
    EXPECT_TRUE(s.OpenReportDataSet()->FileName().endsWith(QStringLiteral("HGWSPZ200602.xml")));
}

// One proposal case: its name becomes the test name, the periods are added in the listed order,
// and the expected proposal is compared with what the dialog was offered.
struct ProposalCase {
    const char *name;
    QStringList existing; // periods added in this order
    const char *proposal;
};

class PeriodProposalTest : public SessionTest, public ::testing::WithParamInterface<ProposalCase> {};

// The proposed period is the month after the period of the report node added last, not after the
// latest period.
TEST_P(PeriodProposalTest, FollowsTheLastReportNode)
{
    TClientSession &s = Start();
    TTreeNode *schema = Node(kFenghe, kInvoices);
    // Each period is added with the schema node selected; on a refusal the last message is
    // printed.
    for (const QString &period : GetParam().existing) {
        s.Select(schema);
        prompts.period = period;
        ASSERT_TRUE(RunCommand([&] { s.NewReport(); })) << messages.last().toStdString();
    }
    s.Select(schema);
    // With the period prompt reset the dialog is cancelled, but proposedPeriod still records what
    // the session proposed.
    prompts.period.reset();
    ASSERT_TRUE(RunCommand([&] { s.NewReport(); }));
    EXPECT_EQ(prompts.proposedPeriod, QString::fromLatin1(GetParam().proposal));
}

// Worked cases: after 200309 and 200310 the proposal is 200311; after 200312 then 200309 it is
// 200310, because the last node counts; after 200312 it is 200401, crossing the year.
INSTANTIATE_TEST_SUITE_P(
    Proposals, PeriodProposalTest,
    ::testing::Values(ProposalCase{"NoReportsGivesTheCurrentMonth", {}, "202612"},
                      ProposalCase{"AfterSeptemberAndOctober", {"200309", "200310"}, "200311"},
                      ProposalCase{"FollowsTheLastNotTheLatest", {"200312", "200309"}, "200310"},
                      ProposalCase{"AfterDecember", {"200312"}, "200401"}),
    [](const auto &info) { return std::string(info.param.name); });

// A new report gets a Report node captioned with its period and the Awaiting icon, one
// file-register entry, and a data file under Data/<code>/. It opens at once in edit mode with its
// header filled in.
TEST_F(SessionTest, NewReportCreatesItsDataFileAndOpensIt)
{
    TClientSession &s = Start();
    s.Select(Node(kFenghe, kInvoices));
    prompts.period = QStringLiteral("200603");
    ASSERT_TRUE(RunCommand([&] { s.NewReport(); })) << messages.last().toStdString();
    TTreeNode *node = s.Selected();
    ASSERT_EQ(node->Kind(), TNodeKind::Report);
    EXPECT_EQ(node->Caption(), QStringLiteral("200603"));
    EXPECT_EQ(TNavigationTree::Icon(node), TTreeIcon::Awaiting);
    EXPECT_EQ(s.Files().ReportFiles(kFenghe, kInvoices).size(), 1);
    ASSERT_NE(s.OpenReportDataSet(), nullptr);
    EXPECT_FALSE(s.ViewMode());
    const TXmlDataSet &report = *s.OpenReportDataSet();
    EXPECT_EQ(report.PayerCode(), kFenghe);
    EXPECT_EQ(report.Version(), QStringLiteral("1.00"));
    EXPECT_EQ(report.StructFileName(), QStringLiteral("YSFPCGL.xml"));
    EXPECT_TRUE(QFile::exists(workspace.file(QStringLiteral("Data/") + kFenghe + QStringLiteral("/YSFPCGL200603.xml"))));

    // The same period again is refused and the existing node selected.
    s.Select(node->Parent());
    // prompts.period still holds 200603, so the same period is asked for again; it is refused and
    // the existing node is selected.
    EXPECT_FALSE(RunCommand([&] { s.NewReport(); }));
    EXPECT_EQ(messages.last(), QStringLiteral("此报表已经存在!"));
    EXPECT_EQ(s.Selected(), node);
    EXPECT_EQ(s.Files().ReportFiles(kFenghe, kInvoices).size(), 1);
}

// A data file left on disk after its unit was deleted is reused by a new report of the same
// period, records and all.
TEST_F(SessionTest, ANewReportReusesAFileLeftBehindWithItsRecords)
{
    // The unit's report is open while the unit is deleted and added again.
    TClientSession &s = Start();
    s.Select(Node(kQinglan, kInvoices, QStringLiteral("200602")));
    const int records = s.OpenReportDataSet()->RecordCount();
    ASSERT_GT(records, 0);
    // A copy of the record, so that NewUnit recreates the unit with the same code and name.
    const TTaxPayerRec unit = Node(kQinglan)->TaxPayer();
    s.Select(Node(kQinglan));
    messages.Answer(TMessageBox::IdOk);
    ASSERT_TRUE(RunCommand([&] { s.DeleteUnit(); }));
    prompts.newUnit = unit;
    ASSERT_TRUE(RunCommand([&] { s.NewUnit(); }));
    s.Select(Node(kQinglan, kInvoices));
    prompts.period = QStringLiteral("200602");
    ASSERT_TRUE(RunCommand([&] { s.NewReport(); })) << messages.last().toStdString();
    ASSERT_NE(s.OpenReportDataSet(), nullptr);
    EXPECT_EQ(s.OpenReportDataSet()->RecordCount(), records);
}

// Deleting the open report closes it and clears the status panel down to its label. It removes the
// register entry, the node and the data file, and selects the schema node. The interface file
// under the declaration folder for that period is left in place.
TEST_F(SessionTest, DeleteReportRemovesEntryNodeAndFileButNotTheDeclaredFiles)
{
    TClientSession &s = Start();
    TTreeNode *node = Node(kQinglan, kInvoices, QStringLiteral("200601"));
    s.Select(node);
    ASSERT_NE(s.OpenReportDataSet(), nullptr);
    messages.Answer(TMessageBox::IdOk);
    ASSERT_TRUE(RunCommand([&] { s.DeleteReport(); }));
    EXPECT_EQ(messages.last(), QStringLiteral("您确认要删除报表 \"YSFPCGL200601.xml\" 吗?"));
    EXPECT_EQ(s.OpenReportDataSet(), nullptr);
    EXPECT_EQ(s.StatusPanel(0), QStringLiteral("当前报表: "));
    EXPECT_EQ(s.Files().ReportFiles(kQinglan, kInvoices).size(), 1);
    EXPECT_EQ(Node(kQinglan, kInvoices)->ChildCount(), 1);
    EXPECT_EQ(s.Selected(), Node(kQinglan, kInvoices));
    EXPECT_FALSE(QFile::exists(workspace.file(QStringLiteral("Data/") + kQinglan + QStringLiteral("/YSFPCGL200601.xml"))));
    // The exported interface file for that period survives the deletion.
    EXPECT_TRUE(QFile::exists(workspace.file(QStringLiteral("数据上报/200601/YSFPCGL200601_") + kQinglan + QStringLiteral("_JK.XML"))));
}

// A data file removed beforehand does not stop the deletion, which still returns true and removes
// the node.
TEST_F(SessionTest, DeletingAReportWhoseFileIsMissingIsNoError)
{
    QFile::remove(workspace.file(QStringLiteral("Data/") + kChengchuan + QStringLiteral("/HGWSPZ200602.xml")));
    TClientSession &s = Start();
    TTreeNode *node = Node(kChengchuan, QStringLiteral("HGWSPZ"), QStringLiteral("200602"));
    // Selecting opens a report whose file is gone, so the selection also runs inside RunCommand;
    // its result is not checked.
    RunCommand([&] { s.Select(node); });
    messages.Answer(TMessageBox::IdOk);
    EXPECT_TRUE(RunCommand([&] { s.DeleteReport(); }));
    EXPECT_EQ(Node(kChengchuan, QStringLiteral("HGWSPZ"))->ChildCount(), 0);
}

// FileSizeLimit(1000) refuses writes over 1000 bytes while it is in scope. DeleteReport then
// returns false, yet the file, the open report and the selection all end up as after a normal
// deletion, and new reports stay enabled.
TEST_F(SessionTest, DeleteReportFinishesWhenTheOpenReportCannotBeWritten)
{
    TClientSession &s = Start();
    s.Select(Node(kQinglan, kInvoices, QStringLiteral("200602")));
    const QString path = workspace.file(QStringLiteral("Data/") + kQinglan + QStringLiteral("/YSFPCGL200602.xml"));
    messages.Answer(TMessageBox::IdOk);
    {
        // The register still fits on the disk, the open report (1,040 bytes) no longer.
        FileSizeLimit full(1000);
        EXPECT_FALSE(RunCommand([&] { s.DeleteReport(); }));
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(s.OpenReportDataSet(), nullptr);
    EXPECT_EQ(s.StatusPanel(0), QStringLiteral("当前报表: "));
    EXPECT_EQ(s.Selected(), Node(kQinglan, kInvoices));
    EXPECT_TRUE(s.Offer().newReport.enabled);
}

TEST_F(SessionTest, HelpAndTheSupportSiteOpenThroughTheDesktopOrSayWhy)
{
    TClientSession &s = Start();
    // Records what would be handed to the desktop, so that nothing is really launched.
    RecordingLauncher launcher;
    TempWorkspace installation;
    SetInstalledDataDir(installation.path());
    // With neither manual present, the message names Manual.chm in the workspace.
    s.OpenHelp();
    EXPECT_EQ(messages.last(), QStringLiteral("帮助文件\"") + workspace.file(QStringLiteral("Manual.chm")) + QStringLiteral("\"不存在!"));
    // The installed manual, unless the workspace brings its own.
    installation.Write(QStringLiteral("manual/index.html"), "<html/>");
    s.OpenHelp();
    EXPECT_EQ(launcher.runs, QStringList{installation.file(QStringLiteral("manual/index.html"))});
    // A workspace manual spelt in another case takes precedence over the installed one.
    workspace.Write(QStringLiteral("manual.CHM"), "help");
    s.OpenHelp();
    EXPECT_EQ(launcher.runs.last(), workspace.file(QStringLiteral("manual.CHM")));
    // Clearing the installed data directory leaves no manual from the installation for later
    // tests.
    SetInstalledDataDir(QString());
    s.OpenSupportSite();
    EXPECT_EQ(launcher.runs.last(), TClientSession::SupportSite());
}

} // namespace
