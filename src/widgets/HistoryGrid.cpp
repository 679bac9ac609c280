/*
 * Defines the columns of each history grid and wires a QTableView to a HistoryModel. bind applies
 * the model's column widths, hidden flags and stretch flags and installs a delegate that centres
 * check boxes; followCurrentRow then keeps the grid's current row and the record set's current
 * record in step both ways; showSort marks the header section that matches a sort key. bind must
 * run before followCurrentRow, since the grid has no selection model until a model is set.
 */
#include "widgets/HistoryGrid.h"

#include "records/RecordSet.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>

using Show = GridColumn::Show;

namespace {

// An empty field (the row number column) names no record set field; a width of 0 is replaced by
// kDefaultWidth when bound.
GridColumn column(const char16_t* caption, const char* field, Show show, int width, bool centred = true) {
    GridColumn c;
    c.caption = QString::fromUtf16(caption);
    c.field = QLatin1String(field);
    c.show = show;
    c.width = width;
    c.centred = centred;
    return c;
}

// A text column holding a date and time ("YYYY-MM-DD HH:MM:SS").
GridColumn moment(GridColumn c) {
    c.moment = true;
    return c;
}

// Takes and returns a copy, so it wraps a column(...) call inline; bind gives only such columns
// the spare width.
GridColumn stretching(GridColumn c) {
    c.stretch = true;
    return c;
}

// Draws check boxes in the middle of their cells (the standard delegate puts
// them at the left edge); every other cell as usual.
class CentredCheckDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // Cells without a check box take the standard path with the untouched option, since the
        // base paint initialises it again itself.
        if (!(opt.features & QStyleOptionViewItem::HasCheckIndicator)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const Qt::CheckState state = opt.checkState;
        // The cell's background, selection and focus are drawn first with the indicator and text
        // removed, so nothing is painted at the left edge.
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        QStyleOptionViewItem box = opt;
        // The indicator is put back on a copy only to ask the style for its size, then that
        // rectangle is centred on the cell.
        box.features |= QStyleOptionViewItem::HasCheckIndicator;
        QRect r = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, widget);
        r.moveCenter(option.rect.center());
        box.rect = r;
        // Only Qt::Checked draws as on; unchecked and partially checked both draw as off, and
        // focus is not drawn on the box.
        box.state = (box.state & ~(QStyle::State_On | QStyle::State_Off | QStyle::State_HasFocus)) |
                    (state == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
    }
};

} // namespace

namespace HistoryGrid {

std::vector<GridColumn> calledColumns() {
    return {
        column(u"#", "", Show::RowNumber, 60),
        column(u"일자", "date", Show::Date, 0),
        column(u"시간", "time", Show::Time, 60),
        column(u"전화번호", "number", Show::Text, 100),
        column(u"상담초", "calltime", Show::Text, 60, false),
        column(u"녹취화일", "recfile", Show::Text, 260),
        column(u"콜결과", "resultStr", Show::Text, 0),
        stretching(column(u"콜메모", "note", Show::Text, 394)),
    };
}

// Ring and SMS grids share one layout and differ only in the stretching column's field and
// alignment.
std::vector<GridColumn> ringColumns() {
    return {
        column(u"#", "", Show::RowNumber, 60),
        column(u"수신일자", "date", Show::Date, 0),
        column(u"수신시간", "time", Show::Time, 60),
        column(u"전화번호", "number", Show::Text, 100),
        moment(column(u"최근호출일시", "datetime1", Show::Text, 140)),
        column(u"최근결과", "resultStr", Show::Text, 70),
        stretching(column(u"콜메모", "callNote", Show::Text, 524)),
        column(u"확인", "done", Show::Check, 60),
    };
}

std::vector<GridColumn> smsColumns() {
    return {
        column(u"#", "", Show::RowNumber, 60),
        column(u"수신일자", "date", Show::Date, 0),
        column(u"수신시간", "time", Show::Time, 60),
        column(u"전화번호", "number", Show::Text, 100),
        moment(column(u"최근호출일시", "datetime1", Show::Text, 140)),
        column(u"최근결과", "resultStr", Show::Text, 70),
        stretching(column(u"문자내용", "content", Show::Text, 524, false)),
        column(u"확인", "done", Show::Check, 60),
    };
}

std::vector<GridColumn> userDataColumns() {
    const QColor blue(0x00, 0x00, 0xFF);
    GridColumn id = column(u"id", "id", Show::Text, 0);
    // Kept in the model but hidden by bind, so it sits at section 1 without showing.
    id.hidden = true;
    GridColumn number = column(u"전화번호", "number", Show::Text, 100);
    number.foreground = blue;
    GridColumn count = column(u"횟수", "callcnt", Show::Text, 60);
    count.foreground = blue;
    return {
        column(u"#", "", Show::RowNumber, 60),
        id,
        column(u"등록일자", "date", Show::Date, 0),
        number,
        column(u"정보1", "infor1", Show::Text, 0),
        column(u"정보2", "infor2", Show::Text, 0),
        column(u"정보3", "infor3", Show::Text, 0),
        column(u"최근호출일시", "lastdate", Show::Text, 140),
        count,
        column(u"결과", "resultstr", Show::Text, 0),
        stretching(column(u"최근메모", "note", Show::Text, 0)),
        column(u"완료", "done", Show::Check, 60),
    };
}

std::vector<GridColumn> phoneColumns() {
    return {
        column(u"#", "", Show::RowNumber, 60),       column(u"전화번호", "number", Show::Phone, 100),
        column(u"이름", "name", Show::Text, 150),    column(u"그룹", "grname", Show::Text, 100),
        column(u"주소", "address", Show::Text, 200), stretching(column(u"노트", "note", Show::Text, 235)),
    };
}

void bind(QTableView* grid, HistoryModel* model) {
    grid->setModel(model);
    // The delegate is parented to the grid and goes with it.
    grid->setItemDelegate(new CentredCheckDelegate(grid));
    grid->setStyleSheet(QStringLiteral("QTableView { gridline-color: #c0c0c0; "
                                       "selection-background-color: #c8c8c8; selection-color: black; }"));
    QHeaderView* header = grid->horizontalHeader();
    // Off so that only columns marked stretch share spare width, not whichever section happens to
    // be last.
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    const std::vector<GridColumn>& columns = model->columns();
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        const GridColumn& def = columns[static_cast<std::size_t>(c)];
        grid->setColumnWidth(c, def.width > 0 ? def.width : kDefaultWidth);
        grid->setColumnHidden(c, def.hidden);
        if (def.stretch)
            header->setSectionResizeMode(c, QHeaderView::Stretch);
    }
}

void followCurrentRow(QTableView* grid, HistoryModel* model) {
    RecordSet* records = &model->records();
    // Through the model's filter: a grid row is a record set row it keeps.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, model,
                     [records, model](const QModelIndex& current) {
                         // recNo is one-based and recordRow is -1 for a row the model does not
                         // map: grid row 3 mapping to record row 7 sets recNo to 8.
                         if (current.isValid() && model->recordRow(current.row()) >= 0)
                             records->setRecNo(model->recordRow(current.row()) + 1);
                     });
    // The row check stops the echo: setting the current index fires currentRowChanged, which sets
    // the same recNo again and ends here with nothing to change; a record the model filters out
    // leaves the grid where it was.
    QObject::connect(records, &RecordSet::currentChanged, grid, [grid, records, model] {
        const int row = model->modelRow(records->recNo() - 1);
        if (row >= 0 && grid->currentIndex().row() != row)
            grid->setCurrentIndex(model->index(row, 0));
    });
}

} // namespace HistoryGrid

namespace HistoryGrid {

void showSort(QTableView* grid, const std::vector<GridColumn>& columns, const QString& key,
              const QString& direction) {
    int section = -1;
    // A key of Id, in any case, always marks section 0.
    if (key.compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0) {
        section = 0;
    } else {
        // The first column whose field matches, ignoring case, wins; an empty key matches the row
        // number column's empty field.
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (columns[c].field.compare(key, Qt::CaseInsensitive) == 0) {
                section = static_cast<int>(c);
                break;
            }
        }
    }
    QHeaderView* header = grid->horizontalHeader();
    // With no match the indicator is hidden and given section -1; only "desc", in any case, sorts
    // descending, and any other direction, empty included, ascending.
    header->setSortIndicatorShown(section >= 0);
    header->setSortIndicator(section, direction.compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0
                                          ? Qt::DescendingOrder
                                          : Qt::AscendingOrder);
}

} // namespace HistoryGrid
