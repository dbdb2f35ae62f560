// The properties window's logic (no widgets): what the window "Свойства" shows for the design
// form, a page or an element, filled from the element's own record (never from the element
// shown before), and what "Ok" writes back into the control and its record. "Шрифт" and "Фон"
// act on the element at once. The field list's logic is here too: the kind's dictionary fields
// not yet on the surface, and the information line of one of them.
#pragma once

#include "lists/designer/form_designer.h"

#include <QString>

#include <vector>

namespace lists {

// The element's kind in words, by its record's TYPE ("Поле ввода" for MASKEDIT ...).
QString ElementKindCaption(const QString &type);

// "Выводить": how a field is edited.
enum class OutChoice
{
    AsType = 0,      // "Как есть в соответствии с типом"
    Enumeration = 1, // "Как выпадающий список перечисления"
    ReferenceBook = 2, // "Как поле ввода с кнопкой выбора справочника"
};

// The catalogue rows the look-up offers for a choice: "ENU", "SPR", or none.
QString OutFilter(OutChoice out);

struct PropertiesView
{
    DesignTarget target;
    QString caption; // the window's

    // "Общие"
    QString object, name, text;
    bool textEditable = false;
    bool richNumberShown = false; // "Номер" in place of "Текст"
    int richNumber = 0;
    bool pageNumberShown = false; // "Номер п/п", from 1
    int pageNumber = 0;
    bool coordinatesShown = true;
    int top = 0, left = 0, width = 0, height = 0;

    bool typePage = false, extraPage = false, actionPage = false;

    // "Тип"
    QString type; // "Числовой", "Символьный", "Дата", "Логический"; empty when not found
    QString length, decimals;
    QString mask;
    bool typeControlsEnabled = true; // mask, "Выводить", the look-up, the KLADR controls
    OutChoice out = OutChoice::AsType;
    QString book; // the look-up's value: a catalogue IMREC

    // "Дополнительно"
    QString hint;
    bool dropDownShown = false;
    int dropDownCount = 0;
    bool readOnly = false;
    bool kladrShown = true;
    bool kladrOn = false;
    QString kladr;

    // "Действие"
    QString script, actionReport;

    bool fontEnabled = true, backgroundEnabled = true;
};

// Fills the window for the target; `dictionary` is the kind's STRUC rows, `formCaption` the
// object editor's caption.
PropertiesView InitProperties(const DesignModel &model, const DesignTarget &target,
                              const std::vector<FieldRow> &dictionary, const QString &formCaption);

// "Выводить" changed: the look-up takes the record's book of that choice.
void OutChanged(PropertiesView &view, const DesignModel &model, OutChoice out);

// "Ok": the values into the control and its record; a page is renamed and moved.
void ApplyProperties(FormDesigner &designer, const PropertiesView &view);

// "Шрифт" and "Фон": whether the element takes the choice, its current values, and taking it.
bool TakesFont(const DesignModel &model, const DesignTarget &target);
bool TakesBackground(const DesignModel &model, const DesignTarget &target);
DesignFont FontOf(const DesignModel &model, const DesignTarget &target);
int BackgroundOf(const DesignModel &model, const DesignTarget &target);
void SetFont(DesignModel &model, const DesignTarget &target, const DesignFont &font);
void SetBackground(DesignModel &model, const DesignTarget &target, int stored);

// ---- the field list ----

struct FieldListItem
{
    uint32_t recNo = 0;
    QString text; // FIELD_MSG, else FIELD_NAME
};

// The dictionary's fields, in its order, that have no control of their name on the surface.
std::vector<FieldListItem> FieldListItems(const DesignModel &model,
                                          const std::vector<FieldRow> &dictionary);

// "Поле", "Тип", "Длина" of a field; the length of a numeric field with ",decimals".
struct FieldInfo
{
    QString name, type, length;
};
FieldInfo FieldInfoOf(const FieldRow &row);

} // namespace lists
