/*
 * Tests ChooseWorkspace, which picks a workspace folder from a command-line option, the
 * CORVANE_HOME variable, the program's own folder or a personal folder under XDG_DATA_HOME, and
 * copies the installed template or demo into it when needed. The fixture writes a fake
 * installation and points SetInstalledDataDir and XDG_DATA_HOME at scratch folders, so no real
 * workspace is touched. The tests cover the order of precedence, a single copy of the personal
 * workspace that is kept afterwards, failed copies that leave nothing behind, and a new demo copy
 * on each run.
 */
#include "app/utils/Errors.h"
#include "app/utils/WorkspaceSetup.h"
#include "FileSizeLimit.h"
#include "TempWorkspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// An installation (template and demo) and a home, each in a scratch folder,
// with the environment pointing at them for the length of one test.
class WorkspaceSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both trees are written before SetInstalledDataDir; the demo's Data report is the file
        // DemoIsAFreshCopyEachTime checks for in each copy.
        installation.Write(QStringLiteral("template/SchemaManager.xml"), "<SCHEMAMANAGER/>");
        installation.Write(QStringLiteral("template/DS/YSFPCGL.xml"), "<FIELDS/>");
        installation.Write(QStringLiteral("demo/SchemaManager.xml"), "<SCHEMAMANAGER/>");
        installation.Write(QStringLiteral("demo/Data/370211600123456/YSFPCGL200601.xml"), "<report/>");
        SetInstalledDataDir(installation.path());
        qputenv("XDG_DATA_HOME", home.file(QStringLiteral("data")).toUtf8());
        // Cleared so a value from the outer environment cannot outrank the program-folder and
        // personal choices.
        qunsetenv("CORVANE_HOME");
    }
    void TearDown() override
    {
        // CORVANE_HOME is not restored here, so a test that sets it must unset it itself, as the
        // first test does.
        SetInstalledDataDir(QString());
        qunsetenv("XDG_DATA_HOME");
    }
    // Only valid while XDG_DATA_HOME points at home's data folder, which is why the third test
    // restores it before calling this.
    QString Personal() const { return home.file(QStringLiteral("data/corvane")); }
    // Leftovers of an interrupted copy beside the personal workspace.
    QStringList Scratch() const
    {
        // QDir::Hidden is needed because the scratch names begin with a dot.
        return QDir(home.file(QStringLiteral("data"))).entryList({QStringLiteral(".corvane-new-*")},
                                                                  QDir::AllEntries | QDir::Hidden);
    }

    TempWorkspace installation;
    TempWorkspace home;
    TempWorkspace elsewhere;
};

TEST_F(WorkspaceSetupTest, ChoosesTheFirstOfArgumentEnvironmentProgramFolderAndPersonal)
{
    TempWorkspace program;
    program.Write(QStringLiteral("config.XML"), "<configuration/>");
    const QString prog = QStringLiteral("corvane");
    const QString named = elsewhere.file(QStringLiteral("named"));

    // The option and its value are removed from rest, while the program name and the other
    // argument "x" stay in their order.
    TWorkspaceChoice c = ChooseWorkspace({prog, QStringLiteral("--workspace"), named, QStringLiteral("x")}, program.path());
    EXPECT_EQ(c.source, TWorkspaceSource::Argument);
    EXPECT_EQ(c.folder, named);
    EXPECT_EQ(c.rest, QStringList({prog, QStringLiteral("x")}));
    // The "--workspace=FOLDER" form gives the same folder as the two-argument form.
    EXPECT_EQ(ChooseWorkspace({prog, QStringLiteral("--workspace=") + named}, program.path()).folder, named);

    qputenv("CORVANE_HOME", elsewhere.path().toUtf8());
    c = ChooseWorkspace({prog}, program.path());
    EXPECT_EQ(c.source, TWorkspaceSource::Environment);
    // A slash is appended because the chosen folder has no trailing slash, while path() is
    // compared here with one.
    EXPECT_EQ(c.folder + QLatin1Char('/'), elsewhere.path());
    qunsetenv("CORVANE_HOME");

    // A portable copy: the program's folder holds a workspace (letter case ignored).
    c = ChooseWorkspace({prog}, program.path());
    // The only file in the folder is config.XML in upper case, so the test shows that the check
    // ignores letter case.
    EXPECT_EQ(c.source, TWorkspaceSource::ProgramFolder);
    EXPECT_EQ(c.folder + QLatin1Char('/'), program.path());

    // An installed program's folder holds none: the personal workspace.
    c = ChooseWorkspace({prog}, elsewhere.path());
    EXPECT_EQ(c.source, TWorkspaceSource::Personal);
    EXPECT_EQ(c.folder, Personal());
    EXPECT_TRUE(c.created);
    EXPECT_FALSE(QFileInfo::exists(named)) << "naming a workspace makes nothing";
}

TEST_F(WorkspaceSetupTest, PersonalWorkspaceIsMadeOnceFromTheTemplate)
{
    // The read-only template file must still arrive writable in the copy, as checked below.
    QFile::setPermissions(installation.file(QStringLiteral("template/DS/YSFPCGL.xml")), QFileDevice::ReadOwner);
    const TWorkspaceChoice first = ChooseWorkspace({QStringLiteral("vettra")}, QString());
    ASSERT_TRUE(first.created);
    EXPECT_EQ(home.Read(QStringLiteral("data/corvane/DS/YSFPCGL.xml")), "<FIELDS/>");
    EXPECT_TRUE(QFileInfo(Personal() + QStringLiteral("/DS/YSFPCGL.xml")).isWritable());
    EXPECT_TRUE(Scratch().isEmpty());

    home.Write(QStringLiteral("data/corvane/TaxPayers.xml"), "<TAXPAYERS>mine</TAXPAYERS>");
    // A different program name still finds the same personal folder, and the user's own file
    // survives, so nothing is copied over it.
    const TWorkspaceChoice second = ChooseWorkspace({QStringLiteral("corvane-cli")}, QString());
    EXPECT_FALSE(second.created);
    EXPECT_EQ(second.folder, Personal());
    EXPECT_EQ(home.Read(QStringLiteral("data/corvane/TaxPayers.xml")), "<TAXPAYERS>mine</TAXPAYERS>");

    // An empty folder of that name (made by hand) is filled, not taken as a workspace.
    TempWorkspace otherHome;
    qputenv("XDG_DATA_HOME", otherHome.path().toUtf8());
    QDir().mkpath(otherHome.file(QStringLiteral("corvane")));
    EXPECT_TRUE(ChooseWorkspace({QStringLiteral("corvane")}, QString()).created);
    EXPECT_TRUE(QFileInfo::exists(otherHome.file(QStringLiteral("corvane/SchemaManager.xml"))));
}

TEST_F(WorkspaceSetupTest, AWorkspaceThatCannotBeMadeLeavesNothingBehind)
{
    // A full disk: the template's larger file does not fit.
    installation.Write(QStringLiteral("template/Script.js"), QByteArray(64 * 1024, 'x'));
    try {
        // full lives only inside the try block, so the checks after it run without the 4096-byte
        // limit that the 64 KiB script exceeds.
        FileSizeLimit full(4096);
        ChooseWorkspace({QStringLiteral("corvane")}, QString());
        FAIL() << "a copy that does not fit must fail";
    } catch (const TUserError &error) {
        // The message must begin with the fixed prefix and the personal folder's path in quotes.
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("无法建立工作区“") + Personal() + QStringLiteral("”："))) << qPrintable(error.Message());
    }
    EXPECT_FALSE(QFileInfo::exists(Personal()));
    EXPECT_TRUE(Scratch().isEmpty());

    // A home that is no folder (root ignores read-only permissions; this fails for everyone).
    qputenv("XDG_DATA_HOME", home.Write(QStringLiteral("plain-file"), "x").toUtf8());
    EXPECT_THROW(ChooseWorkspace({QStringLiteral("corvane")}, QString()), TUserError);

    // No installed template.
    SetInstalledDataDir(elsewhere.path());
    qputenv("XDG_DATA_HOME", home.file(QStringLiteral("data")).toUtf8());
    EXPECT_THROW(ChooseWorkspace({QStringLiteral("corvane")}, QString()), TUserError);
    EXPECT_FALSE(QFileInfo::exists(Personal()));
}

TEST_F(WorkspaceSetupTest, DemoIsAFreshCopyEachTime)
{
    const TWorkspaceChoice a = ChooseWorkspace({QStringLiteral("corvane"), QStringLiteral("--demo")}, QString());
    // Two demo runs in a row must land in different folders, and "--demo" is stripped from rest.
    const TWorkspaceChoice b = ChooseWorkspace({QStringLiteral("vettra"), QStringLiteral("--demo")}, QString());
    EXPECT_EQ(a.source, TWorkspaceSource::Demo);
    EXPECT_EQ(a.rest, QStringList{QStringLiteral("corvane")});
    EXPECT_NE(a.folder, b.folder);
    EXPECT_TRUE(QFileInfo::exists(a.folder + QStringLiteral("/Data/370211600123456/YSFPCGL200601.xml")));
    EXPECT_FALSE(QFileInfo::exists(Personal())) << "the demo makes no personal workspace";
    // The test deletes both demo copies itself.
    QDir(a.folder).removeRecursively();
    QDir(b.folder).removeRecursively();
}

} // namespace
