// TFormOtParms, the definition editor ("Свойства отчета" / "Свойства алгоритма" and the name):
// eight pages over one DefinitionDraft: general properties, the table's look with a live
// sample, templates, parameters, the code before and in the loop, the two selection conditions,
// the columns and the sum lines. The draft does the loading and saving; the window shows it,
// writes its controls back into it and asks before dropping changes.
#pragma once

#include "reports/editor/definition_draft.h"

#include "gui/child_window.h"
#include "gui/editors/code_editor.h"

#include <QPointer>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class QVBoxLayout;

namespace gui {
class CodeEditor;
class WindowHost;
} // namespace gui
namespace richtext {
class Document;
class DocumentView;
} // namespace richtext

namespace reports {

class TFormOtParms : public gui::ChildWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FormOtParms";

    // The editor of MASSOT row `recNo`, brought forward when one is open on it. nullptr when the
    // row could not be read (the message was shown) or no base is open.
    static TFormOtParms *Open(gui::WindowHost &host, int recNo);

    TFormOtParms(gui::WindowHost &host, DefinitionDraft draft, QWidget *parent = nullptr);
    ~TFormOtParms() override;

    enum Page
    {
        PageGeneral,
        PageTable,
        PageTemplates,
        PageParams,
        PageCode,
        PageConditions,
        PageColumns,
        PageSums,
    };
    enum Editor
    {
        BeforeLoop,
        InLoop,
        EmployeeCondition,
        AccrualCondition,
        ColumnFormula,
        SumFormula,
        EditorCount,
    };

    QTabWidget *pages() const { return pages_; }
    gui::CodeEditor *codeEditor(Editor e) const { return editors_[size_t(e)]; }
    // The code editor last focused: where the formula reference and the search go.
    gui::CodeEditor *targetEditor() const { return target_; }
    QListWidget *columnList() const { return columnList_; }
    QListWidget *sumList() const { return sumList_; }
    QListWidget *paramList() const { return paramList_; }
    QLineEdit *nameEdit() const { return name_; }
    QLineEdit *columnNameEdit() const { return colName_; }
    QComboBox *columnTypeBox() const { return colType_; }
    QSpinBox *paramLenEdit() const { return parLen_; }
    QSpinBox *paramDecEdit() const { return parDec_; }
    QString statusText(int panel) const;
    const DefinitionDraft &draft() const { return draft_; }

    // The commands.
    bool save();          // "Сохранить": true when written (the window then closes)
    void openReference(); // "Реквизиты и функции"
    // Searches the target editor from its caret; "Не могу найти" when nothing is found.
    bool findInTarget(const QString &text, bool caseSensitive, bool wholeWord, bool down);
    void openTemplate(int index); // 0 "Титул" .. 4 "Итоги"
    void setTemplateName(int index, const QString &name);
    void addEntry(Page page);
    void deleteEntry(Page page);
    void moveEntry(Page page, bool up);
    // Whether anything differs from the row as loaded (the controls' values included).
    bool isModified();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool enterMovesFocus(QWidget *focused) const override;
    bool saveKeyPressed() override { return save(); }

private:
    QWidget *buildGeneralPage();
    QWidget *buildTablePage();
    QWidget *buildTemplatesPage();
    QWidget *buildParamsPage();
    QVBoxLayout *listButtons(Page page, const std::array<const char *, 4> &captions);
    QWidget *buildCodePage();
    QWidget *buildConditionsPage();
    QWidget *buildColumnsPage();
    QWidget *buildSumsPage();
    gui::CodeEditor *makeEditor(Editor e);
    void loadControls();
    void collect(); // controls into the draft
    void applyRules();
    void showColumn();
    void showSum();
    void showParam();
    void storeColumn();
    void storeSum();
    void storeParam();
    void storeShown(); // the panels into their entries, then nothing counts as shown
    bool write();      // the draft saved; the window stays
    void showMenuLook();
    void chooseFont();
    void chooseBackground();
    void redrawSample();
    void pageChanged(int page);
    void showListPosition(Page page);
    void showParamHelp(const QString &control);
    void openFind();

    gui::WindowHost &host_;
    DefinitionDraft draft_;
    DefinitionDraft asLoaded_;
    bool saved_ = false;
    int shownColumn_ = -1, shownSum_ = -1, shownParam_ = -1; // the entries the panels show
    bool loading_ = false;

    QTabWidget *pages_ = nullptr;
    QLabel *status0_ = nullptr;
    QLabel *status1_ = nullptr;
    std::array<gui::CodeEditor *, EditorCount> editors_{};
    QPointer<gui::CodeEditor> target_;

    // Page 0.
    QLineEdit *name_ = nullptr;
    QComboBox *kind_ = nullptr;
    QComboBox *group_ = nullptr;
    QLineEdit *npp_ = nullptr;
    QLineEdit *code_ = nullptr;
    QComboBox *dateType_ = nullptr;
    QLabel *dateTypeLabel_ = nullptr;
    QPushButton *menuFont_ = nullptr;
    QPushButton *menuBack_ = nullptr;
    QCheckBox *boldMenu_ = nullptr;
    QCheckBox *selfMenu_ = nullptr, *nowDate_ = nullptr, *putDate_ = nullptr, *month_ = nullptr;
    QCheckBox *noRas_ = nullptr, *autoList_ = nullptr;
    QCheckBox *numList_ = nullptr, *numCols_ = nullptr, *datTime_ = nullptr, *itogCells_ = nullptr;
    QCheckBox *headFirst_ = nullptr, *footLast_ = nullptr;
    QLabel *strListLabel_ = nullptr, *strFirstLabel_ = nullptr;
    QSpinBox *strList_ = nullptr, *strFirst_ = nullptr;
    QRadioButton *portrait_ = nullptr, *landscape_ = nullptr; // "Ориентация"
    std::array<QCheckBox *, 3> keys_{};
    std::array<QCheckBox *, 3> access_{};
    QWidget *accessGroup_ = nullptr;
    std::vector<std::pair<QCheckBox *, bool ReportDefinition::*>> checks_;
    std::vector<std::pair<QSpinBox *, int ReportDefinition::*>> spins_;

    // Page 1.
    QListWidget *colourList_ = nullptr;
    QPushButton *fontButton_ = nullptr, *backButton_ = nullptr;
    QComboBox *frame_ = nullptr;
    richtext::DocumentView *sampleView_ = nullptr;
    std::unique_ptr<richtext::Document> sample_;

    // Page 2.
    std::array<QLineEdit *, 5> templates_{};
    std::array<QLabel *, 5> templateLabels_{};
    QLabel *icon_ = nullptr;

    // Page 3.
    QListWidget *paramList_ = nullptr;
    QWidget *paramPanel_ = nullptr;
    QLineEdit *parName_ = nullptr, *parMsg_ = nullptr, *parList_ = nullptr;
    QComboBox *parType_ = nullptr;
    QSpinBox *parLen_ = nullptr, *parDec_ = nullptr;
    QLabel *paramHelp_ = nullptr;

    // Page 5.
    QWidget *accrualPanel_ = nullptr;

    // Page 6.
    QListWidget *columnList_ = nullptr;
    QWidget *columnPanel_ = nullptr;
    QLineEdit *colName_ = nullptr, *colGroup_ = nullptr;
    QComboBox *colType_ = nullptr, *colHAlign_ = nullptr, *colVAlign_ = nullptr;
    QComboBox *colObject_ = nullptr, *colFormat_ = nullptr, *colOut_ = nullptr;
    QSpinBox *colLen_ = nullptr, *colDec_ = nullptr, *colWidth_ = nullptr, *colOutNum_ = nullptr;
    QCheckBox *colSort_ = nullptr, *colSum_ = nullptr, *colSumPage_ = nullptr;
    QCheckBox *colSumReport_ = nullptr, *colGroupBy_ = nullptr, *colItog_ = nullptr;
    QCheckBox *colCut_ = nullptr;
    QLabel *colGroupLabel_ = nullptr;

    // Page 7.
    QListWidget *sumList_ = nullptr;
    QWidget *sumPanel_ = nullptr;
    QLineEdit *sumName_ = nullptr, *sumCell_ = nullptr;
    QComboBox *sumType_ = nullptr, *sumFormat_ = nullptr, *sumOut_ = nullptr;
    QSpinBox *sumLen_ = nullptr, *sumDec_ = nullptr, *sumSheet_ = nullptr, *sumOutNum_ = nullptr;
    QCheckBox *sumTotal_ = nullptr;
};

// Registers the editor with the report list and the runner.
void ProvideDefinitionEditor();

} // namespace reports
