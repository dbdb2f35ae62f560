#include "app/login/login_window.h"

#include "app/extras/help_viewer.h"
#include "common/messenger.h"
#include "gui/window_fit.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace app {

LoginWindow::LoginWindow(data::OperatorsStore &store, common::Messenger &messenger, QWidget *parent,
                         LoginSession::Clock clock)
    : QDialog(parent), session_(store, std::move(clock)), messenger_(messenger),
      names_(new QComboBox), password_(new QLineEdit),
      nameLabel_(new QLabel(QStringLiteral("Пользователь"))),
      passwordLabel_(new QLabel(QStringLiteral("Введите пароль"))),
      ok_(new QPushButton(QStringLiteral("Ok"))),
      cancel_(new QPushButton(QStringLiteral("Отменить"))),
      help_(new QPushButton(QStringLiteral("Справка"))), pauseNote_(new QLabel),
      pauseTimer_(new QTimer(this))
{
    setObjectName(QStringLiteral("SecretForm"));
    setWindowTitle(QStringLiteral("Авторизация доступа"));
    setModal(true);
    names_->setObjectName(QStringLiteral("ComboBoxUser"));
    names_->setEditable(true);
    names_->setInsertPolicy(QComboBox::NoInsert);
    names_->setMinimumWidth(220);
    password_->setObjectName(QStringLiteral("EditParol"));
    password_->setEchoMode(QLineEdit::Password);
    ok_->setObjectName(QStringLiteral("BitBtnOk"));
    ok_->setDefault(false);
    ok_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    help_->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(nameLabel_, 0, 0);
    grid->addWidget(names_, 0, 1);
    grid->addWidget(passwordLabel_, 1, 0);
    grid->addWidget(password_, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addWidget(help_);
    pauseNote_->setObjectName(QStringLiteral("LabelPause"));
    // The window keeps room for the note's longest text: it does not jump when the note comes.
    pauseNote_->setText(PauseText(int(LoginSession::kPause.count())));
    QSizePolicy keepRoom = pauseNote_->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    pauseNote_->setSizePolicy(keepRoom);
    pauseNote_->hide();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(pauseNote_);
    layout->addLayout(buttons);

    pauseTimer_->setInterval(250);
    connect(pauseTimer_, &QTimer::timeout, this, &LoginWindow::tickPause);
    connect(ok_, &QPushButton::clicked, this, &LoginWindow::okClicked);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    const auto showHelp = [this] {
        if (showHelp_)
            showHelp_(QStringLiteral("zarenter.htm"));
    };
    connect(help_, &QPushButton::clicked, this, showHelp);
    AddHelpKey(this, showHelp);
    names_->installEventFilter(this);
    password_->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this] { markFocusedLabel(); });
}

LoginWindow::~LoginWindow()
{
    // The focus leaving its fields while the window is taken apart must not reach it.
    disconnect(qApp, nullptr, this, nullptr);
}

bool LoginWindow::Execute()
{
    // On the screen, where the splash stands: the main window it belongs to is not shown yet.
    gui::CentreOnScreen(this);
    exec();
    return loggedIn_;
}

void LoginWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (filled_)
        return;
    filled_ = true;
    if (openSound_)
        openSound_();
    names_->addItems(session_.names());
    names_->setCurrentIndex(0);
    password_->setFocus();
}

bool LoginWindow::chooseCurrentName()
{
    const QString name = names_->currentText();
    if (session_.hasOperator() && name.trimmed() == chosenName_)
        return true;
    if (session_.chooseName(name)) {
        chosenName_ = name.trimmed();
        return true;
    }
    chosenName_.clear();
    if (errorSound_)
        errorSound_();
    messenger_.ErrorBox(names_, NotInListText(), false);
    names_->setFocus();
    return false;
}

void LoginWindow::okClicked()
{
    if (!chooseCurrentName())
        return;
    switch (session_.tryPassword(password_->text())) {
    case LoginSession::Attempt::Accepted:
        loggedIn_ = true;
        accept();
        return;
    case LoginSession::Attempt::Wrong:
        if (errorSound_)
            errorSound_();
        // The tail points 10 pixels right of and 10 below the button's corner.
        messenger_.ErrorBox(ok_, WrongPasswordText(), false, 10, -10);
        password_->selectAll();
        password_->setFocus();
        if (session_.pauseLeftMs() > 0)
            startPause();
        return;
    case LoginSession::Attempt::Waiting:
        startPause();
        return;
    case LoginSession::Attempt::NoOperator:
        names_->setFocus();
        return;
    }
}

void LoginWindow::startPause()
{
    ok_->setEnabled(false);
    password_->setEnabled(false);
    pauseTimer_->start();
    tickPause();
}

void LoginWindow::tickPause()
{
    // The greyed window says why it waits, and for how long.
    const qint64 left = session_.pauseLeftMs();
    if (left > 0) {
        pauseNote_->setText(PauseText(int((left + 999) / 1000)));
        pauseNote_->show();
        return;
    }
    pauseTimer_->stop();
    pauseNote_->hide();
    ok_->setEnabled(true);
    password_->setEnabled(true);
    password_->setFocus();
}

bool LoginWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == names_ && event->type() == QEvent::FocusOut) {
        // Leaving the name list takes the operator; a name not in the list brings the focus
        // back. Focus going to "Отменить" lets the user leave without a message.
        if (QApplication::focusWidget() != cancel_ && isVisible())
            QTimer::singleShot(0, this, [this] {
                if (isVisible() && !names_->hasFocus() && QApplication::focusWidget() != cancel_)
                    chooseCurrentName();
            });
    }
    if (watched == password_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            okClicked();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LoginWindow::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        loggedIn_ = false;
        reject();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter moves on; on "Ok" it presses it, never while the list or "Отменить" has focus.
        if (QApplication::focusWidget() == ok_)
            okClicked();
        else if (QApplication::focusWidget() != cancel_)
            focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

void LoginWindow::markFocusedLabel()
{
    QWidget *focused = QApplication::focusWidget();
    for (auto [label, field] : {std::pair<QLabel *, QWidget *>{nameLabel_, names_},
                                std::pair<QLabel *, QWidget *>{passwordLabel_, password_}}) {
        QFont f = label->font();
        f.setBold(focused && (focused == field || field->isAncestorOf(focused)));
        label->setFont(f);
    }
}

} // namespace app
