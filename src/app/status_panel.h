// The status bar of the main window, "PanelStat": organisation, pay month, computer and
// operator (bold maroon labels that underline under the mouse), the lock-key indicators and,
// on the right, the program's version. A click on the pay month or the computer asks for the
// pay-month window or the about box.
#pragma once

#include "app/status_bar.h"

#include <QWidget>

class QLabel;
class QFrame;
class QTimer;

namespace app {

class StatusPanel : public QWidget
{
    Q_OBJECT
public:
    explicit StatusPanel(QWidget *parent = nullptr);

    void setTexts(const StatusBarTexts &texts);
    // Only the pay month's text; the parts are not laid out again.
    void setPayMonth(const QString &text);
    // Reads the lock keys now (a timer does it while the panel is shown).
    void refreshLockKeys();

    QLabel *label(const QString &name) const;

signals:
    void payMonthClicked();
    void computerClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *makeLabel(const char *name, const char *hint);
    QLabel *makeImage(const char *name, int icon);
    QFrame *makeBevel(const char *name);
    void layoutParts();

    QLabel *org_, *date_, *computer_, *user_;
    QLabel *imageDate_, *imageComputer_, *imageUser_;
    QFrame *bevel1_, *bevel2_, *bevel3_;
    QLabel *caps_, *num_, *insert_;
    QLabel *version_;
    QTimer *keysTimer_;
};

} // namespace app
