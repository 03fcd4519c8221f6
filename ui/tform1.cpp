/*
 * Builds the main window from the kControls table. Each entry becomes a widget at a fixed position
 * with a font picked by its role. buildControls then finds each widget again by its object name
 * and stores it in a member, attaches a model over the core's rows to the list, chains tab stops
 * by tabPosition, and routes every button, list choice and font-box change through runCommand.
 * Handlers report failure by throwing, and runCommand turns the exception into an error box. While
 * a scan runs, closeEvent cancels the scan and sets closeAfterScan_ instead of closing.
 */
#include "ui/tform1.h"

#include "print/current_printer.h"

#include "ui/captions.h"
#include "base/messages.h"
#include "ui/control_table.h"
#include "ui/dialogs.h"
#include "ui/error_text.h"
#include "ui/font_size_box.h"
#include "ui/row_delegate.h"
#include "ui/row_list_model.h"
#include "ui/row_list_view.h"
#include "core/background_run.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <new>
#include <vector>

namespace quarrow::ui {
namespace {

// Debian's metric twins of the fonts the window was drawn with.
constexpr const char* kSansFamily = "Liberation Sans";  // for "MS Sans Serif" / "System" and Arial
constexpr const char* kSerifFamily = "Liberation Serif";  // for "Times New Roman"
constexpr int kWindowFontPixels = 13;
constexpr int kListFontPoints = 8;

// The style hint lets Qt fall back to another sans-serif face when the family is missing. The size
// is set in pixels, not points.
QFont sansFont(int pixels)
{
    QFont font(kSansFamily);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    return font;
}

QString toQString(std::string_view text)
{
    // The size is passed explicitly, so a view with no terminating NUL converts correctly.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// buildControls finds this widget again by the object name set here. The geometry is absolute,
// with no layout, so controls keep their places.
QWidget* createControl(const ControlEntry& entry, QWidget* parent)
{
    const QString caption = toQString(entry.caption);
    QWidget* widget = nullptr;
    switch (entry.kind) {
    case ControlKind::Button:
        widget = new QPushButton(caption, parent);
        break;
    case ControlKind::Label: {
        auto* label = new QLabel(caption, parent);
        label->setTextFormat(Qt::PlainText);
        widget = label;
        break;
    }
    case ControlKind::Edit:
        widget = new QLineEdit(caption, parent);
        break;
    case ControlKind::List:
        widget = new RowListView(parent);
        break;
    case ControlKind::SpinBox: {
        auto* box = new FontSizeBox(parent);
        // The caption holds the start value as text; toInt() gives 0 if it is not a number.
        box->setValue(caption.toInt());
        widget = box;
        break;
    }
    case ControlKind::CheckBox:
        widget = new QCheckBox(caption, parent);
        break;
    }
    widget->setObjectName(toQString(entry.name));
    widget->setGeometry(entry.left, entry.top, entry.width, entry.height);
    switch (entry.font) {
    case FontRole::Window:
        // The widget keeps the font inherited from the form, which the constructor sets.
        break;
    case FontRole::Arial19:
    case FontRole::Arial13: {
        widget->setFont(sansFont(entry.font == FontRole::Arial19 ? 19 : 13));
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        widget->setPalette(palette);
        break;
    }
    case FontRole::List: {
        QFont font(kSerifFamily);
        font.setStyleHint(QFont::Serif);
        font.setPointSize(kListFontPoints);
        widget->setFont(font);
        break;
    }
    }
    return widget;
}

template <typename T>
T* child(QWidget* parent, std::string_view name)
{
    // Only widgets directly under the parent are searched; the result is null if none has that
    // name and type.
    return parent->findChild<T*>(toQString(name), Qt::FindDirectChildrenOnly);
}

}  // namespace

TForm1::TForm1(Dialogs& dialogs, QWidget* parent) : QMainWindow(parent), dialogs_(dialogs)
{
    setObjectName("Form1");
    setWindowTitle(toQString(kWindowCaption));
    // With CustomizeWindowHint, only the title-bar buttons listed here are shown, so there is no
    // maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(sansFont(kWindowFontPixels));
    setAcceptDrops(true);
    buildControls();
    buildMenu();
    // The menu bar sits above the central widget, so its height is added to the client size. This
    // must come after buildMenu().
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate()
{
    // SearchStart and LastLine start at 0 in the core.
    printer_ = std::make_unique<CurrentPrinter>();
}

void TForm1::showCaption(QPushButton* button, std::string_view caption)
{
    // Each byte of the caption becomes one Latin-1 character.
    button->setText(QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size())));
    // The command runs on this thread without returning to the event loop,
    // so "busy" would otherwise never reach the screen.
    button->repaint();
}

void TForm1::buildControls()
{
    auto* client = new QWidget(this);
    client->setObjectName("ClientArea");
    client->setAutoFillBackground(true);
    setCentralWidget(client);
    for (const ControlEntry& entry : kControls)
        createControl(entry, client);

    // These lookups depend on the names in kControls; a name with no match leaves its member null.
    Button1 = child<QPushButton>(client, "Button1");
    Button2 = child<QPushButton>(client, "Button2");
    Button3 = child<QPushButton>(client, "Button3");
    Button4 = child<QPushButton>(client, "Button4");
    Button5 = child<QPushButton>(client, "Button5");
    Button6 = child<QPushButton>(client, "Button6");
    Button7 = child<QPushButton>(client, "Button7");
    Button8 = child<QPushButton>(client, "Button8");
    Edit1 = child<QLineEdit>(client, "Edit1");
    Edit2 = child<QLineEdit>(client, "Edit2");
    edit3 = child<QLineEdit>(client, "edit3");
    label1 = child<QLabel>(client, "label1");
    Label2 = child<QLabel>(client, "Label2");
    Label3 = child<QLabel>(client, "Label3");
    Label4 = child<QLabel>(client, "Label4");
    Label5 = child<QLabel>(client, "Label5");
    SpinEdit1 = child<FontSizeBox>(client, "SpinEdit1");
    ListBox1 = child<RowListView>(client, "ListBox1");
    // CheckBoxes[i] is the widget named CheckBox(i+1).
    for (int i = 0; i < kSymbolCount; ++i)
        CheckBoxes[i] = child<QCheckBox>(client, "CheckBox" + std::to_string(i + 1));

    rowModel_ = new RowListModel(core_.rows(), this);
    ListBox1->setModel(rowModel_);
    ListBox1->setItemDelegate(new RowDelegate(ListBox1));

    // Entries with a negative tabPosition are left out. The rest are sorted and chained in pairs,
    // so positions 2, 0, 1 give the chain 0 → 1 → 2. std::sort is not stable, so equal positions
    // have no fixed order.
    std::vector<const ControlEntry*> tabbed;
    for (const ControlEntry& entry : kControls) {
        if (entry.tabPosition >= 0)
            tabbed.push_back(&entry);
    }
    std::sort(tabbed.begin(), tabbed.end(),
              [](const ControlEntry* a, const ControlEntry* b) { return a->tabPosition < b->tabPosition; });
    for (std::size_t i = 1; i < tabbed.size(); ++i)
        setTabOrder(child<QWidget>(client, tabbed[i - 1]->name), child<QWidget>(client, tabbed[i]->name));
    // Labels never take focus, so Tab skips them.
    for (const ControlEntry& entry : kControls) {
        if (entry.kind == ControlKind::Label)
            child<QWidget>(client, entry.name)->setFocusPolicy(Qt::NoFocus);
    }
    ListBox1->setFocus();

    // Each signal goes through runCommand, so an exception from a handler becomes an error box
    // instead of leaving a Qt slot.
    const auto wire = [this](QPushButton* button, void (TForm1::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] { runCommand(handler); });
    };
    wire(Button1, &TForm1::Button1Click);
    wire(Button2, &TForm1::Button2Click);
    wire(Button3, &TForm1::Button3Click);
    wire(Button4, &TForm1::Button4Click);
    wire(Button5, &TForm1::Button5Click);
    wire(Button6, &TForm1::Button6Click);
    wire(Button7, &TForm1::Button7Click);
    wire(Button8, &TForm1::Button8Click);
    connect(ListBox1, &RowListView::userSelected, this, [this] { runCommand(&TForm1::ListBox1Click); });
    connect(SpinEdit1, &FontSizeBox::typedTextChanged, this, [this] { runCommand(&TForm1::SpinEdit1Change); });
    // Return in the search box presses "search", as the keyboard user expects.
    connect(Edit1, &QLineEdit::returnPressed, Button5, &QPushButton::click);
}

void TForm1::showCentred()
{
    // screen() can be null; then the window is shown where it is. availableGeometry() leaves out
    // areas such as panels.
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        QRect frame = frameGeometry();
        frame.moveCenter(area.center());
        move(frame.topLeft());
    }
    show();
}

SymbolSet TForm1::checkedSymbols() const
{
    SymbolSet set;
    for (int i = 0; i < kSymbolCount; ++i)
        set[i] = CheckBoxes[i]->isChecked();
    return set;
}

void TForm1::setLineIndicator(std::int64_t index)
{
    Label2->setText(captions::lineIndicator(index));
    // The label grows with its caption, as a self-sizing label does.
    Label2->resize(std::max(Label2->sizeHint().width(), 52), Label2->height());
}

void TForm1::showStoredRows()
{
    // The places are set first, then the count of rows to show.
    rowModel_->setPlaces(core_.places());
    rowModel_->showRows(core_.rows().rowCount());
}

void TForm1::reportError(std::string_view message)
{
    dialogs_.showError(this, programTitle(), errorBoxText(message));
}

void TForm1::runCommand(void (TForm1::*handler)())
{
    runCommand([this, handler] { (this->*handler)(); });
}

void TForm1::runCommand(const std::function<void()>& command)
{
    // bad_alloc must be caught before std::exception, which it derives from; otherwise the
    // library's text would reach the user.
    try {
        command();
    } catch (const std::bad_alloc&) {
        // A library's own text ("std::bad_alloc") means nothing to the user.
        reportError(messages::kOutOfMemory);
    } catch (const std::exception& e) {
        reportError(e.what());
    } catch (...) {
        reportError("Unknown failure");
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The close event is ignored, so the window stays open while the scan stops.
    if (activeScan_) {
        // Stop the scan first; the scan's handler closes the window once it
        // has collected the thread.
        activeScan_->cancel();
        closeAfterScan_ = true;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

}  // namespace quarrow::ui
