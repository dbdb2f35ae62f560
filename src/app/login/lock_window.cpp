#include "app/login/lock_window.h"

#include "app/extras/help_viewer.h"
#include "app/main_window.h"
#include "common/messenger.h"
#include "common/password_hash.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QStyle>

namespace app {

bool LockPasswordMatches(const data::UserInfo &user, const QString &typed)
{
    if (user.passwordHash.isEmpty())
        return typed.isEmpty();
    // The stored password was trimmed when it was set; blanks typed around it are refused.
    if (typed != typed.trimmed())
        return false;
    return common::VerifyPassword(user.passwordHash, typed, false);
}

QString LockUserName(const data::UserInfo &user)
{
    return user.name.isEmpty() ? QStringLiteral("Администратор") : user.name;
}

LockWindow::LockWindow(const data::UserInfo &user, common::Messenger &messenger, QWidget *parent)
    : QDialog(parent), user_(user), messenger_(messenger), userName_(new QLabel),
      password_(new QLineEdit), ok_(new QPushButton(QStringLiteral("Ok")))
{
    setObjectName(QStringLiteral("FormLock"));
    setWindowTitle(QStringLiteral("Программа заблокирована"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setModal(true);
    userName_->setObjectName(QStringLiteral("LabelNameUser"));
    QFont bold = userName_->font();
    bold.setBold(true);
    userName_->setFont(bold);
    password_->setObjectName(QStringLiteral("MaskEditParol"));
    password_->setEchoMode(QLineEdit::Password);
    ok_->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    auto *picture = new QLabel;
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    grid->addWidget(picture, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(new QLabel(QStringLiteral("Пользователь")), 0, 1);
    grid->addWidget(userName_, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Введите пароль")), 1, 1);
    grid->addWidget(password_, 1, 2);
    grid->addWidget(ok_, 2, 2, Qt::AlignRight);
    grid->setColumnMinimumWidth(2, 200);

    connect(ok_, &QPushButton::clicked, this, [this] {
        okPressed_ = true;
        done(Accepted);
    });
    AddHelpKey(this, [this] {
        if (showHelp_)
            showHelp_();
    });
    // Logging out of the desktop must not be held up by the lock.
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager &) { allowSessionClose(); });
}

void LockWindow::Execute()
{
    okPressed_ = false;
    userName_->setText(LockUserName(user_));
    exec();
}

void LockWindow::allowSessionClose()
{
    sessionEnding_ = true;
    if (isVisible())
        done(Rejected);
}

void LockWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (const QScreen *s = screen())
        move(s->geometry().center() - rect().center());
    password_->setFocus();
}

bool LockWindow::mayClose()
{
    if (sessionEnding_)
        return true;
    if (!okPressed_)
        return false;
    if (LockPasswordMatches(user_, password_->text()))
        return true;
    messenger_.WarningBox(password_, QStringLiteral("Пароль задан неверно"));
    password_->selectAll();
    password_->setFocus();
    return false;
}

void LockWindow::done(int result)
{
    if (mayClose())
        QDialog::done(result);
}

void LockWindow::closeEvent(QCloseEvent *event)
{
    if (mayClose())
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void LockWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter answers as "Ok" does: the typed password is tried at once.
        okPressed_ = true;
        done(Accepted);
        return;
    case Qt::Key_Escape:
        // Before "Ok" was pressed Esc is refused; afterwards it tries the password.
        done(Accepted);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void RunScreenLock(MainWindow &main, const data::UserInfo &user, common::Messenger &messenger,
                   bool &lockShowing)
{
    lockShowing = true;
    main.hide();
    // Nothing of the program stays on the screen but the lock: the help, the calculator, the
    // progress window, an about box go too (windows of the main window are windows of their
    // own, which hiding it leaves shown).
    QList<QPointer<QWidget>> hidden;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != &main && w->isVisible()) {
            w->hide();
            hidden.append(w);
        }
    }
    {
        LockWindow lock(user, messenger);
        const QString topic = main.HelpTopic();
        main.setHelpTopic(LockWindow::helpTopic());
        lock.setHelp([&main] { main.runCommand(QStringLiteral("HelpItemClick")); });
        lock.Execute();
        main.setHelpTopic(topic);
    }
    main.show();
    lockShowing = false;
    for (const QPointer<QWidget> &w : hidden)
        if (w)
            w->show();
}

} // namespace app
