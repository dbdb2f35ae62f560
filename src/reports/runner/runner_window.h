// The runner window (TFormReport): one report or algorithm of MASSOT, its period, run key,
// order and options, its note, and "Выполнить", which starts the run (reports/run) with this
// window as the run's host. Every "Отчеты" and "Расчет" menu item and calculation button opens
// it through gui::Services::RunReport; a window already open on the definition is brought
// forward instead.
//
// What it decides lives in runner_rules.h; the run itself in ReportRun. During a run the four
// buttons are disabled, and "Отменить", Esc and closing only ask the run to stop (it confirms
// with the user). The note (PRIM) is shown read-only; a double click or "Примечание:" opens it
// in the document window, and what comes back changed is stored in PRIM.
#pragma once

#include "reports/definitions/definition_record.h"
#include "reports/engine/run_layout.h"
#include "reports/run/run_host.h"
#include "reports/runner/runner_rules.h"

#include "gui/child_window.h"

#include <QByteArray>
#include <QPointer>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QToolButton;

namespace gui {
class DateEdit;
class GaugeLoan;
class RichTextEditor;
class WindowHost;
} // namespace gui

namespace reports {

class ReportRun;

class TFormReport : public gui::ChildWindow, public RunHost
{
    Q_OBJECT
public:
    static inline const QString kFormId = QStringLiteral("FormReport");

    // The runner on MASSOT row `recNo` (below 1: the standard statement): the window already
    // open on it brought forward, else a new one. nullptr when there is no such definition
    // (told).
    static TFormReport *Open(gui::WindowHost &host, int recNo);

    explicit TFormReport(gui::WindowHost &host, QWidget *parent = nullptr);
    ~TFormReport() override;

    // Sets the window up on the definition and shows it in the host. False when there is no
    // definition: the message was shown and the window closes itself.
    bool Execute(int recNo);

    // ---- RunHost
    common::Messenger &messenger() override;
    common::ProgressSink *progress() override;
    bool AskParameters(std::vector<InfoParm> &parameters, const QString &caption) override;
    void RunStarted() override;
    void RunEnded() override;
    void ShowStatus(const QString &text) override;
    void ShowTimeEstimate(const QString &elapsed, const QString &remaining) override;
    void ProcessEvents() override;
    QString ChooseTextFile(const QString &suggested) override;
    bool ShowDocument(const gui::DocumentWindowRequest &request) override;
    QString OfferCopy(int filesMade, const QString &folder) override;

    // ---- what the commands do (the buttons call them; tests too)
    void startRun();       // "Выполнить"
    void cancelOrClose();  // "Отменить"
    void openLastResult(); // "Последний отчет"
    void openNote();       // double click on the note, "Примечание:"
    void chooseQuick(int item);
    void chooseKey(int index);

    const ReportDefinition &definition() const { return def_; }
    const KeyList &keyList() const { return keys_; }
    bool runActive() const;
    bool dayMode() const { return dayMode_; }
    bool oneEmployeeMode() const { return oneEmployee_; }
    // The note file txt\prim<k>.rvf and the last result txt\ot<k>.rvf, relative to the base.
    QString noteFile() const;
    QString resultFile() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool enterMovesFocus(QWidget *focused) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    QWidget *buildPeriodPanel();
    QWidget *buildKeyPanel();
    QWidget *buildOptionsPanel();
    QWidget *buildNotePanel();
    QWidget *buildButtons();

    bool openDefinition(int recNo);
    void initReportForm();
    void loadOrderList();
    void setPeriod(const RunnerPeriod &period);
    void showMonthPeriod();
    void showDayPeriod();
    void monthControlsChanged(int which);
    void stepMonth(int which, int n);
    void dayChanged();
    void fillKeyItems();
    void setIdleButtons();
    RunnerPeriod currentPeriod() const;

    void showNote();
    // Stores the note in PRIM when it differs from what was shown; false when it could not be
    // stored (told).
    bool saveNote();
    QByteArray noteBytes() const;

    gui::WindowHost &host_;
    ReportDefinition def_;
    SortList sortList_;
    QString sumSheet_; // the sum-sheet template: a workbook makes "Последний отчет" open its copy
    KeyList keys_;
    QString monthFrom_, monthTo_; // month mode's keys "yyyymm"
    QString fileKey_;             // k of txt\ot<k>.rvf, txt\prim<k>.rvf
    bool dayMode_ = false;
    bool oneEmployee_ = false;
    bool canRun_ = true; // false for an "SPI" without a driving table
    bool updating_ = false;
    bool pumping_ = false;
    bool noteOpened_ = false;
    QByteArray noteShown_; // the note as shown, in our writer's form

    std::unique_ptr<ReportRun> run_;
    std::unique_ptr<gui::GaugeLoan> gauge_;

    QWidget *panel9_ = nullptr;
    QGroupBox *groupMonths_ = nullptr;
    QSpinBox *year1_ = nullptr, *year2_ = nullptr;
    QComboBox *month1_ = nullptr, *month2_ = nullptr;
    QLabel *labelDat_ = nullptr;
    QGroupBox *groupDays_ = nullptr;
    gui::DateEdit *date1_ = nullptr, *date2_ = nullptr;
    QLabel *labelDay_ = nullptr;
    QComboBox *cbKey_ = nullptr;
    QListWidget *keyItems_ = nullptr;
    QWidget *panel4_ = nullptr;
    QComboBox *cbSort_ = nullptr;
    QCheckBox *cbDescent_ = nullptr;
    QCheckBox *cbItog_ = nullptr;
    QCheckBox *cbText_ = nullptr;
    QCheckBox *cbDos_ = nullptr;
    QWidget *panel2_ = nullptr;
    QLabel *labT_ = nullptr, *labO_ = nullptr;
    QLabel *noteLabel_ = nullptr;
    gui::RichTextEditor *note_ = nullptr;
    QPushButton *btnRun_ = nullptr, *btnCancel_ = nullptr, *btnCopy_ = nullptr;
    QPushButton *btnLast_ = nullptr, *btnProps_ = nullptr, *btnDoc_ = nullptr;
    QStatusBar *status_ = nullptr;
    QLabel *statusText_ = nullptr;
};

} // namespace reports
