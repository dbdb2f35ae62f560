// The grid of the report and algorithm list: the rows of a DefinitionList in five columns (the
// group and back icons, "N п/п", "Наименование", "Тип", "Меню"). The list owns the rows; the
// window calls reload() after every change it made or saw.
#pragma once

#include <QAbstractTableModel>

namespace reports {

class DefinitionList;

class DefinitionListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        IconColumn,
        NppColumn,
        NameColumn,
        TypeColumn,
        MenuColumn,
        ColumnCount,
    };

    explicit DefinitionListModel(const DefinitionList &list, QObject *parent = nullptr);

    // The list's rows were read again.
    void reload();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const DefinitionList &list_;
};

} // namespace reports
