/*
 * Builds the modal About dialog. The program icon sits on the left across three rows of labels:
 * the application title from TMessageBox::ApplicationTitle, a line of purpose, and
 * kProgramVersion. The OK button is on a row below. ShowAbout creates the dialog on the stack with
 * the given parent and runs it with exec, so the call returns only after the dialog closes; OK
 * closes it through accept. The layout's fixed-size constraint makes the dialog exactly as large
 * as its contents.
 */
#include "widgets/AboutForm.h"

#include "app/utils/MessageBox.h"
#include "app/utils/Version.h"
#include "widgets/Icons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TfrmAbout::TfrmAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于"));

    auto *imgIcon = new QLabel(this);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setPixmap(AppIcon().pixmap(48, 48));
    imgIcon->setFixedSize(48, 48);

    auto *lblName = new QLabel(QStringLiteral("软件名称: ") + TMessageBox::ApplicationTitle(), this);
    lblName->setObjectName(QStringLiteral("lblName"));
    // Plain text, so a title containing markup characters is shown as written.
    lblName->setTextFormat(Qt::PlainText);
    auto *lblPurpose = new QLabel(QStringLiteral("月度纳税申报数据的采集、校验与申报"), this);
    lblPurpose->setObjectName(QStringLiteral("lblPurpose"));
    auto *lblVersion = new QLabel(QStringLiteral("版本: %1").arg(QString::fromLatin1(kProgramVersion)), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));

    auto *btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(8);
    // The icon spans rows 0 to 2 in column 0 and stays at their top; the three text labels fill
    // column 1.
    grid->addWidget(imgIcon, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(lblName, 0, 1);
    grid->addWidget(lblPurpose, 1, 1);
    grid->addWidget(lblVersion, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    // The button row spans both columns, and the stretch pushes OK to the right edge.
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setColumnMinimumWidth(1, 240);
    grid->setRowMinimumHeight(3, 40);
    // The dialog takes the layout's size hint and the user cannot resize it; the minimum width of
    // column 1 keeps short labels from making it narrow.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void ShowAbout(QWidget *parent)
{
    TfrmAbout about(parent);
    about.exec();
}
