// The whole program started on a data root, offscreen, with its own windows: the messages it
// shows are read and closed as a user would, and the exit code is the program's.
#include "../test_app.h"
#include "road_fixture.h"

#include "app/login/login_window.h"
#include "app/program_shell.h"
#include "gui/callout_dialog.h"

#include <QTimer>

using namespace roadtest;

namespace {

class ProgramStartTest : public DataRootTest
{
protected:
    // A data root whose base is the empty base, used without asking which base.
    void SetUp() override
    {
        testApp();
        ASSERT_TRUE(data::InstallEmptyBase(root(), emptyBase()).ok);
        ASSERT_TRUE(data::PrepareBaseList(dm).ok);
        setListField("FLAGS", QStringLiteral("0110000000"));
        dm.CloseAllFiles();
    }

    // Runs the program until it ends; every message is noted and answered "OK", a login window
    // is noted and given up.
    int runProgram()
    {
        QTimer user;
        user.setInterval(20);
        QObject::connect(&user, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *callout = qobject_cast<gui::CalloutDialog *>(modal)) {
                shown.append(callout->text());
                callout->accept();
            } else if (auto *login = qobject_cast<app::LoginWindow *>(modal)) {
                shown.append(QStringLiteral("<login>"));
                login->reject();
            }
        });
        user.start();
        app::ProgramShell program;
        return program.exec();
    }

    QStringList shown;
};

TEST_F(ProgramStartTest, BaseWithoutPaymentTypesEndsWithOneMessageAndAFailureCode)
{
    ASSERT_TRUE(QFile::remove(QDir(root()).filePath(QStringLiteral("DBF/SPRVOP.dbf"))));
    EXPECT_NE(runProgram(), 0);
    ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Не нахожу файл DBF\\SPRVOP.DBF")))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QDir::toNativeSeparators(root()))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("Восстановите базу из ее архива")));
}

} // namespace
