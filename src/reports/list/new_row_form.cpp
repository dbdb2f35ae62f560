/*
 * Keeps the state of a row that is still being described and turns it into a request. The
 * constructor copies what it needs from the list and makes the first choice; choose resets name,
 * type and copy tick together, while setTypeIndex and setCopy change the kind within that choice.
 * kind_ follows these steps as they happen, so request just gathers the fields.
 */
#include "reports/list/new_row_form.h"

#include "reports/definitions/report_kinds.h"

namespace reports {

namespace {

// The kinds a new report may take, in the order of RetIdOt: "SR", "DOC", "RAS", "SUM", "SRS".
QStringList reportTypeItems()
{
    return {QStringLiteral("Список работников"), QStringLiteral("Текстовый бланк"),
            QStringLiteral("Расчетная ведомость"), QStringLiteral("Свод данных"),
            QStringLiteral("Список расчетов")};
}

} // namespace

NewRowForm::NewRowForm(const DefinitionList &list)
    : reports_(list.words().reports()), word_(list.words().word()), group_(list.groupForNew())
{
    // A row with recNo 0 has no stored record to copy from.
    if (const ListRow *row = list.currentRow(); row && row->recNo != 0 && MayBeCopied(*row)) {
        mayCopy_ = true;
        sourceRecNo_ = row->recNo;
        sourceKind_ = row->ID_OT;
    }
    npp = list.defaultNpp();
    // The items must keep the order of choices(), as one index serves both: inside a group 0 is
    // the definition and 1 the separator.
    if (group_ == 0)
        whatItems_ << QStringLiteral("Группу");
    whatItems_ << word_ << QStringLiteral("Разделительную линию");
    // Comes last, since choose reads mayCopy_, reports_ and word_. Both indexes lead to the
    // definition.
    choose(group_ == 0 ? 1 : 0);
}

std::vector<NewRowForm::Choice> NewRowForm::choices() const
{
    std::vector<Choice> all;
    if (group_ == 0)
        all.push_back(Choice::Group);
    all.push_back(Choice::Definition);
    all.push_back(Choice::Separator);
    return all;
}

void NewRowForm::choose(int index)
{
    const std::vector<Choice> all = choices();
    if (index < 0 || index >= int(all.size()))
        return;
    choice_ = all[size_t(index)];
    copyChecked_ = false;
    typeIndex_ = 0;
    switch (choice_) {
    case Choice::Group:
        name = QStringLiteral("Новая группа");
        typeItems_ = {reports_ ? QStringLiteral("Группа отчетов")
                               : QStringLiteral("Группа алгоритмов")};
        typeEnabled_ = false;
        copyEnabled_ = false;
        kind_ = KindCode(ReportKind::GRU);
        break;
    case Choice::Definition:
        name = QStringLiteral("Новый ") + word_;
        copyEnabled_ = mayCopy_;
        if (reports_) {
            typeItems_ = reportTypeItems();
            typeEnabled_ = true;
            kind_ = RetIdOt(0);
        } else {
            typeItems_ = {QStringLiteral("Алгоритм")};
            typeEnabled_ = false;
            kind_.clear();
        }
        break;
    case Choice::Separator:
        name = QStringLiteral("-");
        typeItems_ = {QStringLiteral("Разделительная линия")};
        typeEnabled_ = false;
        copyEnabled_ = false;
        // The kind is an ordinary report kind; it is the name "-" that makes IsSeparatorRow
        // recognise the row.
        kind_ = KindCode(ReportKind::DOC);
        break;
    }
}

void NewRowForm::setTypeIndex(int index)
{
    // While the copy box is ticked the type list is locked, and a call changes nothing.
    if (!typeEnabled_ || index < 0 || index >= typeItems_.size())
        return;
    typeIndex_ = index;
    kind_ = RetIdOt(index);
}

void NewRowForm::setCopy(bool on)
{
    if (!copyEnabled_)
        return;
    copyChecked_ = on;
    if (on) {
        // The copy keeps the kind of its source, whatever the list offers.
        kind_ = sourceKind_;
        if (reports_)
            typeIndex_ = RetNumOt(sourceKind_);
        typeEnabled_ = false;
    } else {
        // For a report typeIndex_ still holds the source's type, so the type chosen before the
        // tick does not come back. An algorithm returns to an empty kind.
        typeEnabled_ = reports_;
        kind_ = reports_ ? RetIdOt(typeIndex_) : QString();
    }
}

QString NewRowForm::nameRefusal() const
{
    if (!name.trimmed().isEmpty())
        return {};
    return QStringLiteral("Не указано имя ") + word_ + QStringLiteral("а или группы!!!");
}

NewRowRequest NewRowForm::request() const
{
    NewRowRequest r;
    r.NPP = npp;
    r.group = group_;
    r.kind = kind_;
    r.name = name;
    // 0 stands for a row without a source.
    r.copyOf = copyChecked_ ? sourceRecNo_ : 0;
    return r;
}

} // namespace reports
