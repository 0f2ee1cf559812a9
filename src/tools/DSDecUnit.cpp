/*
 * Shows the elements of a graph in a fixed-size dialog and opens a modal property page for the
 * line that is double-clicked. A row number in the list serves directly as the index into
 * FFilterList, so both must be filled in the same order. GraphReleased closes the window from
 * outside, ending an open page before the list beneath it.
 */
#include "tools/DSDecUnit.h"
#include "tools/FilterPropertyPage.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace namido {

namespace {

constexpr int kLineHeight = 12;
constexpr QSize kDesignedClientSize(245, 177);

// Lines of the designed height, whatever the font's own spacing.
class FixedLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kLineHeight};
    }
};

} // namespace

TDSDecForm::TDSDecForm(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("コーデックの情報"));
    QFont designed(QStringLiteral("ＭＳ Ｐゴシック"));
    designed.setPixelSize(12);
    setFont(designed);
    ListBox1 = new QListWidget(this);
    ListBox1->setFrameShape(QFrame::Panel);
    ListBox1->setFrameShadow(QFrame::Plain);
    ListBox1->setItemDelegate(new FixedLineDelegate(ListBox1));
    ListBox1->setUniformItemSizes(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListBox1);
    // A dialog border: the window keeps its designed size.
    setFixedSize(kDesignedClientSize);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });
}

void TDSDecForm::ListBox1DblClick() {
    const int line = ListBox1->currentRow();
    // The row is -1 when no line is current; the upper bound covers a list box with more lines
    // than FFilterList.
    if (line < 0 || line >= FFilterList.size())
        return;
    const media::GraphFilter& filter = FFilterList[line];
    // exec() runs its own event loop, so GraphReleased can be called while this method still
    // waits. The page is made a child of this window because findChildren looks for it there.
    FilterPropertyPage page(filter, this);
    page.exec();
}

void TDSDecForm::GraphReleased() {
    for (FilterPropertyPage* page : findChildren<FilterPropertyPage*>())
        page->reject();
    reject();
}

void TDSDecForm::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}

void TDSDecForm::FormClose() {
    // The window frees itself once closed.
    setAttribute(Qt::WA_DeleteOnClose);
}

} // namespace namido
