// The "Новый" dialog without its widgets: what it offers for the list's current state, what
// each choice sets (name, type list, copy box) and the row "Продолжить" asks the list to write.
//
// The dialog takes the family from the list's kind (a report list makes reports even when it
// has no row), the group for new rows from the list (set by the last Enter), and whether the
// current row may be copied.
#pragma once

#include "reports/list/definition_list.h"

#include <QStringList>

namespace reports {

class NewRowForm
{
public:
    enum class Choice
    {
        Group,
        Definition,
        Separator,
    };

    explicit NewRowForm(const DefinitionList &list);

    // "Что создать": "Группу" (only at the top level), the kind word, "Разделительную линию".
    const QStringList &whatItems() const { return whatItems_; }
    std::vector<Choice> choices() const;
    // Chooses item `index` of whatItems() and sets the rest of the dialog from it.
    void choose(int index);
    Choice choice() const { return choice_; }

    // ---- the dialog's fields as the choice left them ----
    QString name;
    qint64 npp = 0; // "№ п/п"
    const QStringList &typeItems() const { return typeItems_; }
    int typeIndex() const { return typeIndex_; }
    bool typeEnabled() const { return typeEnabled_; }
    // A report's type chosen from the list: the kind becomes RetIdOt of the entry.
    void setTypeIndex(int index);
    bool nameEnabled() const { return choice_ != Choice::Separator; }
    bool copyEnabled() const { return copyEnabled_; }
    bool copyChecked() const { return copyChecked_; }
    // "Скопировать из текущего документа": takes the current row's type and locks the list.
    void setCopy(bool on);
    QString kind() const { return kind_; } // ID_OT of the new row

    // "Не указано имя Отчета или группы!!!" when the name is empty; empty otherwise.
    QString nameRefusal() const;
    // What "Продолжить" writes (the name checked by the caller first).
    NewRowRequest request() const;

private:
    bool reports_;
    QString word_;
    qint64 group_;
    bool mayCopy_ = false;
    int sourceRecNo_ = 0;
    QString sourceKind_;
    QStringList whatItems_;
    QStringList typeItems_;
    Choice choice_ = Choice::Definition;
    int typeIndex_ = 0;
    bool typeEnabled_ = false;
    bool copyEnabled_ = false;
    bool copyChecked_ = false;
    QString kind_;
};

} // namespace reports
