// Builds the main window's controls at their places in the 800 x 600 layout and routes every handler through
// the guarded call; the handlers' logic lives in the subsystems.
#include "browser/main_window.h"

#include "browser/aligned_panel.h"
#include "browser/date_field.h"
#include "browser/filter_query.h"
#include "browser/main_window_p.h"
#include "browser/progress_box.h"
#include "browser/radio_group.h"
#include "browser/read_ahead.h"
#include "browser/statement_columns.h"
#include "browser/statement_model.h"
#include "browser/title_drag.h"
#include "errors/app_exception.h"
#include "import/statement_import.h"
#include "login/zvk_user.h"
#include "platform/application.h"
#include "platform/busy_cursor.h"
#include "platform/design_placement.h"
#include "platform/dialogs.h"
#include "scaling/resolution_scaling.h"
#include "store/statement_lists.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace browser {
namespace {

using platform::place;

QFont arial(int points, bool bold = false) {
    QFont font(QStringLiteral("Arial"), points);
    font.setBold(bold);
    return font;
}

// A right-aligned label whose right edge stays where the 800 x 600 layout puts it.
QLabel* rightAlignedLabel(QWidget* parent, const char* name, const QString& text, int right, int top, int width) {
    // The left edge is worked back from the right one: Label1, with right 130 and width 25, starts
    // at 105. Since the text is right-aligned, a longer or shorter text still ends at the same
    // place as long as it fits the width.
    auto* label = place(new QLabel(text, parent), name, right - width, top, width, 17);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QDateEdit* datePicker(QWidget* parent, const char* name, int left) {
    auto* picker = place(new DateField(parent), name, left, 6, 100, 22);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    QPalette palette = picker->palette();
    // Without a colour group this sets Base for the active, inactive and disabled states alike, so
    // a disabled picker keeps the pale yellow field.
    palette.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xDF));
    picker->setPalette(palette);
    return picker;
}

// The list's grid; selecting all of it reads the rest of the list first, so that "all" is every
// entry listed, not only those read so far.
class StatementGrid : public QTableView {
public:
    using QTableView::QTableView;
    // The base class selects the rows the model holds at that moment, so the fetch must come
    // before it. With a model of another type the cast gives null and the rows present are
    // selected as they are.
    void selectAll() override {
        if (auto* statement = qobject_cast<StatementModel*>(model())) statement->fetchAll();
        QTableView::selectAll();
    }
};

// Shows a panel's labels only while the panel holds them whole: the closed balances panel keeps
// its buttons and shows no part of a figure.
class WholeLabelsOnly : public QObject {
public:
    // The panel is also the parent, so it deletes this filter and panel_ stays valid for the
    // filter's whole life. The labels are looked up at each resize, not stored, so one added to
    // the panel later is included from the next resize on.
    explicit WholeLabelsOnly(QFrame* panel) : QObject(panel), panel_(panel) { panel->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == panel_ && event->type() == QEvent::Resize) {
            // This is the first row that the lower frame covers, while QRect::bottom() is the last
            // row inside the label, hence the strict comparison. In a panel 45 high with a frame
            // of 2 the limit is 43: LCredito, at top 37 and 17 high, has its bottom at 53 and is
            // hidden, while LValor, at top 6 and 25 high, has it at 30 and stays.
            const int inside = panel_->height() - panel_->frameWidth();
            // Every direct child label gets its visibility from this test alone, so a label hidden
            // elsewhere shows again at the next resize if it fits.
            for (QLabel* label : panel_->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
                label->setVisible(label->geometry().bottom() < inside);
        }
        // The event is only observed; returning true would keep the panel from handling its own
        // resize.
        return false;
    }

private:
    QFrame* panel_;
};

// Runs `due` before a click, key or wheel turn reaches `control`: a list still due is in place
// when the clerk reaches for it.
class DueBeforeUse : public QObject {
public:
    // The control owns the filter, so callers need not keep a pointer to it. `due` runs at every
    // press, key and wheel turn, not just the first, so it must cost little when nothing is due.
    DueBeforeUse(QWidget* control, std::function<void()> due) : QObject(control), due_(std::move(due)) {
        control->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Wheel:
            due_();
            break;
        default:
            break;
        }
        // The event goes on to the control even after due_ has run, so the same click that
        // triggered the filling opens the filled list.
        return false;
    }

private:
    std::function<void()> due_;
};

}  // namespace

// Makes an action owned by the window. A null menu is allowed and leaves an action that is reached
// by its keys alone.
QAction* TFormPrincipal::windowAction(QMenu* menu, const char* name, const QString& text, const QKeySequence& keys) {
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    // Anywhere in the module's window, not in the host's other windows.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Qt measures the shortcut's context from the widgets that hold the action. The window itself
    // must hold it for the keys to work in all its children; being in the popup menu would not be
    // enough.
    addAction(action);
    if (menu) menu->addAction(action);
    return action;
}

// Members are built in the order of their declaration, not in the order written here. The model,
// the read-ahead and the period figures are given queries, and the queries are given the
// connection and transactions, so each must be declared after what it is given. The list and the
// count share Tr_Extratos; inserts have a transaction of their own, so ending one does not end the
// other.
TFormPrincipalPrivate::TFormPrincipalPrivate(QObject* window)
    : Qry_INSExtrato(AIBZVK, Tr_INSExtrato, window), Qry_Extratos(AIBZVK, Tr_Extratos, window),
      Qry_Contagem(AIBZVK, Tr_Extratos, window), Qry_Geral(AIBZVK, Tr_Geral, window), DS_Extratos(Qry_Extratos, window),
      listReadAhead(Qry_Extratos, ListReadAhead::kDefaultCap, window), periodFigures(Qry_Contagem, window) {
    Qry_INSExtrato.setObjectName(QStringLiteral("Qry_INSExtrato"));
    Qry_INSExtrato.setSql(importer::entryInsertSql());
    Qry_Extratos.setObjectName(QStringLiteral("Qry_Extratos"));
    Qry_Extratos.setSql(initialStatementListSql());
    // The grid shows its first screen at once; the read-ahead brings the rest.
    Qry_Extratos.setOpeningRows(ListReadAhead::kFirstScreen);
    DS_Extratos.paceBy(listReadAhead);
    Qry_Contagem.setObjectName(QStringLiteral("Qry_Contagem"));
    Qry_Geral.setObjectName(QStringLiteral("Qry_Geral"));
    DS_Extratos.setObjectName(QStringLiteral("DS_Extratos"));
    listReadAhead.setObjectName(QStringLiteral("listReadAhead"));
    periodFigures.setObjectName(QStringLiteral("periodFigures"));
}

// Captions and masks alternate between the bars, three pairs in all. Qt's own file dialogs expect
// filters separated by two semicolons, so this string cannot be handed to QFileDialog as it
// stands.
const QString TFormPrincipalPrivate::kOpenDialogFilter =
    QStringLiteral("Extratos do Banco (*.bbt)|*.bbt|Extratos OFX (*.ofx)|*.ofx|Todos os Arquivos (*.*)|*.*");

// The order of the steps matters: the build functions create the controls that the layout then
// takes, connectHandlers dereferences them, and the exception handler goes in last, when the
// window it reports on is complete. A new control must therefore be created before connectHandlers
// runs.
TFormPrincipal::TFormPrincipal(QWidget* parent) : QWidget(parent), d(std::make_unique<TFormPrincipalPrivate>(this)) {
    setObjectName(QStringLiteral("FormPrincipal"));
    setWindowTitle(QStringLiteral("Formulário Padrão"));
    setWindowFlag(Qt::FramelessWindowHint);
    // An accepted close also deletes the window, so it must be created with new, and whoever holds
    // a pointer has to let go of it when closed() is emitted.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(arial(8));
    resize(784, 524);

    buildTopPanel();
    buildList();
    buildBalancesPanel();

    d->ZVKUser1 = new login::TZVKUser(this);
    d->ZVKUser1->setObjectName(QStringLiteral("ZVKUser1"));
    d->ZVKUser1->setDataBase(&d->AIBZVK);
    d->ZVKUser1->setTitulo(QStringLiteral("Login"));
    d->CoreRes1 = new scaling::TCoreRes(this);
    d->CoreRes1->setObjectName(QStringLiteral("CoreRes1"));
    d->CoreRes1->setCorrectFactor(0);
    d->CoreRes1->setResBaseWidth(800);
    d->CoreRes1->setResBaseHeight(600);
    d->CoreRes1->setKeepParentFont(scaling::TCoreRes::pfDisable);
    d->CoreRes1->setExceptions({QStringLiteral("PaintBox1"), QStringLiteral("FCaption"), QStringLiteral("LVersao"),
                                QStringLiteral("BtFechar"), QStringLiteral("BtMinimizar"), QStringLiteral("NewGrid1")});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->FlatPanel2);
    layout->addWidget(d->TabConta);
    // The stretch factor of 1 gives the grid the height left over when the window grows; the
    // others have none.
    layout->addWidget(d->RxDBGrid1, 1);
    layout->addWidget(d->LContagem);
    layout->addWidget(d->PSaldos);

    setUpKeyboard();
    connectHandlers();
    FormCreate();
}

// The installed handler captures this window, so it has to be removed before the members are
// destroyed; an error reported later must not reach a window that is gone.
TFormPrincipal::~TFormPrincipal() { platform::removeExceptionHandler(this); }

void TFormPrincipal::buildTopPanel() {
    d->FlatPanel2 = new AlignedPanel(this);
    d->FlatPanel2->setObjectName(QStringLiteral("FlatPanel2"));
    d->FlatPanel2->setPanelHeight(76);
    d->FlatPanel2->setAutoFillBackground(true);
    QPalette palette = d->FlatPanel2->palette();
    palette.setColor(QPalette::Window, QColor(0xF4, 0xF4, 0xF4));
    d->FlatPanel2->setPalette(palette);

    d->BtImportar = place(new QPushButton(QStringLiteral("Importar"), d->FlatPanel2), "BtImportar", 7, 6, 97, 25);
    // Parar has the same rectangle as Importar and is created hidden, so whoever shows one of the
    // two should hide the other.
    d->BtParar = place(new QPushButton(QStringLiteral("Parar"), d->FlatPanel2), "BtParar", 7, 6, 97, 25);
    d->BtParar->setToolTip(QStringLiteral("Para a importação (Esc); o que já foi gravado fica."));
    d->BtParar->hide();
    // Shown only where the database keeps the import history.
    d->BtImportacoes =
        place(new QPushButton(QStringLiteral("Importações"), d->FlatPanel2), "BtImportacoes", 714, 6, 66, 25);
    d->BtImportacoes->hide();
    d->P1 = place(new QProgressBar(d->FlatPanel2), "P1", 7, 39, 97, 28);
    // A framed bar, its percentage shown only while something runs.
    d->P1->setRange(0, 100);
    d->P1->setAlignment(Qt::AlignCenter);
    restProgress(*d->P1);
    QPalette groove = d->P1->palette();
    groove.setColor(QPalette::Base, QColor(0xE4, 0xE4, 0xE4));
    d->P1->setPalette(groove);
    d->Label1 = rightAlignedLabel(d->FlatPanel2, "Label1", QStringLiteral("De :"), 130, 9, 25);
    d->Label1->setFont(arial(8, true));
    d->Data1 = datePicker(d->FlatPanel2, "Data1", 133);
    d->Label2 = rightAlignedLabel(d->FlatPanel2, "Label2", QStringLiteral("Até :"), 262, 9, 27);
    d->Label2->setFont(arial(8, true));
    d->Data2 = datePicker(d->FlatPanel2, "Data2", 266);
    d->CAgrupamento = place(new QComboBox(d->FlatPanel2), "CAgrupamento", 370, 6, 340, 22);
    d->CAgrupamento->setEditable(false);
    d->SpeedButton2 = place(new QToolButton(d->FlatPanel2), "SpeedButton2", 131, 39, 152, 28);
    d->SpeedButton2->setText(QStringLiteral("Localizar Documento na Lista"));
    d->SpeedButton2->setAutoRaise(true);
    QPalette navy = d->SpeedButton2->palette();
    // Navy while it can be pressed; disabled, it greys like the other buttons.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        navy.setColor(group, QPalette::ButtonText, QColor(0, 0, 0x80));
    d->SpeedButton2->setPalette(navy);
    // The position of a choice is its meaning: currentFilter casts the index straight to
    // Situation, so these texts must stay in the order of that enumeration's values. Débito, for
    // example, is index 2 and becomes the situation with value 2.
    d->RSituacao =
        new RadioGroup(QStringLiteral("Situação"),
                       {QStringLiteral("Todas"), QStringLiteral("Crédito"), QStringLiteral("Débito"),
                        QStringLiteral("Bloqueado"), QStringLiteral("Localizados"), QStringLiteral("Não localizados")},
                       d->FlatPanel2);
    // Wider than designed, to the panel's right edge, for the sixth choice.
    place(d->RSituacao, "RSituacao", 288, 33, 489, 35);
    d->RSituacao->setItemIndex(0);
}

void TFormPrincipal::buildList() {
    d->TabConta = new QTabBar(this);
    d->TabConta->setObjectName(QStringLiteral("TabConta"));
    d->TabConta->setExpanding(false);
    d->TabConta->setDrawBase(true);

    d->RxDBGrid1 = new StatementGrid(this);
    d->RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    d->RxDBGrid1->setModel(&d->DS_Extratos);
    // The model's selection, which it keeps on the list's current entry, replaces the view's own.
    QItemSelectionModel* viewsOwn = d->RxDBGrid1->selectionModel();
    // The view accepts a selection model only for the model it already shows, so this has to
    // follow setModel. A later setModel would give the view a new selection model and cut it off
    // from the list's current entry.
    d->RxDBGrid1->setSelectionModel(d->DS_Extratos.selectionModel());
    // setSelectionModel does not delete the one it replaces, which would otherwise stay until its
    // owner goes.
    delete viewsOwn;
    d->RxDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d->RxDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Ctrl+click, Shift+click, Shift+arrows and Ctrl+A select many entries at once.
    d->RxDBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    d->RxDBGrid1->setShowGrid(true);
    d->RxDBGrid1->setWordWrap(false);
    d->RxDBGrid1->verticalHeader()->setFixedWidth(12);
    d->RxDBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    d->RxDBGrid1->horizontalHeader()->setHighlightSections(false);
    // A click on a title sorts the list by that column; the indicator shows the order.
    d->RxDBGrid1->horizontalHeader()->setSectionsClickable(true);
    // Obs, the last column, takes the room the others leave, so it starts and ends in the window.
    d->RxDBGrid1->horizontalHeader()->setStretchLastSection(true);
    d->titleDrag = new TitleDrag(d->RxDBGrid1->horizontalHeader());
    QPalette palette = d->RxDBGrid1->palette();
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // Selected rows keep the same colours when the window loses activation, where some styles
    // would turn them pale or grey.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    d->RxDBGrid1->setPalette(palette);
    // Needs the model in place, because a width can be set only for a column the header already
    // has.
    fitGridToFont();

    d->LContagem = new QLabel(this);
    d->LContagem->setObjectName(QStringLiteral("LContagem"));
    d->LContagem->setContentsMargins(4, 2, 4, 2);
    d->LContagem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Zero-interval single-shot timers gather repeated requests: starting one that is already
    // running restarts it, so three selection changes in one turn of the event loop lead to one
    // timeout, after the work in progress has returned.
    d->selectionFiguresLater.setSingleShot(true);
    d->selectionFiguresLater.setInterval(0);
    d->listFiguresLater.setSingleShot(true);
    d->listFiguresLater.setInterval(0);
    d->historiesLater.setSingleShot(true);
    d->historiesLater.setInterval(0);

    d->PopupMenu1 = new QMenu(d->RxDBGrid1);
    d->PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    d->Detalhes1 = d->PopupMenu1->addAction(QStringLiteral("Detalhes"));
    d->Detalhes1->setObjectName(QStringLiteral("Detalhes1"));
    d->MarcarLocalizado1 = windowAction(d->PopupMenu1, "MarcarLocalizado1", QStringLiteral("Marcar como localizado"),
                                        QKeySequence(Qt::CTRL | Qt::Key_L));
    d->Desmarcar1 = windowAction(d->PopupMenu1, "Desmarcar1", QStringLiteral("Desmarcar"),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    d->Copiar1 = new QAction(QStringLiteral("Copiar"), d->RxDBGrid1);
    d->Copiar1->setObjectName(QStringLiteral("Copiar1"));
    d->Copiar1->setShortcut(QKeySequence::Copy);
    // Only in the grid: Ctrl+C in a text field copies its text.
    d->Copiar1->setShortcutContext(Qt::WidgetShortcut);
    // A WidgetShortcut works only while a widget that holds the action has the focus, so the grid
    // must hold it as well as the menu.
    d->RxDBGrid1->addAction(d->Copiar1);
    d->PopupMenu1->addAction(d->Copiar1);
    d->RxDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as the grid, the position arrives in viewport coordinates, not in
    // those of the grid with its headers, so the viewport does the mapping.
    connect(d->RxDBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { d->PopupMenu1->popup(d->RxDBGrid1->viewport()->mapToGlobal(at)); });
}

// Called without scaling while the list is built, and with CoreRes1 from ScaleToScreen. The title
// font and the factor start from the unscaled layout each time, not from the last result, so
// calling it again does not scale them twice.
void TFormPrincipal::fitGridToFont(const scaling::TCoreRes* scaling) {
    const QFont titleFont = arial(9, true);
    d->RxDBGrid1->horizontalHeader()->setFont(scaling ? scaling->scaledFont(titleFont) : titleFont);
    const double factor = scaling ? scaling->Factor() : 1.0;
    d->gridFactor = factor;
    // These metrics come from the grid's font as it stands now, so any scaling of that font must
    // be done before. A font 13 pixels high gives rows of 17, and one of 20 gives rows of 24.
    const QFontMetrics cells(d->RxDBGrid1->font());
    // A row is 17 high for the layout's 8-point MS Sans Serif, and higher when the font was scaled up.
    d->RxDBGrid1->verticalHeader()->setDefaultSectionSize(std::max(17, cells.height() + 4));
    const QFontMetrics titles(d->RxDBGrid1->horizontalHeader()->font());
    // The same index picks the column description and the grid's section, so statementColumns()
    // and the model have to keep one order.
    for (int i = 0; i < ColumnCount; ++i)
        d->RxDBGrid1->setColumnWidth(i, columnWidth(statementColumns()[i], cells, titles, factor));
}

void TFormPrincipal::buildBalancesPanel() {
    d->PSaldos = new AlignedPanel(this);
    d->PSaldos->setObjectName(QStringLiteral("PSaldos"));
    d->PSaldos->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    d->PSaldos->setPanelHeight(112);

    d->BtImprimir = place(new QPushButton(QStringLiteral("Imprimir"), d->PSaldos), "BtImprimir", 5, 6, 75, 25);
    d->BtSaldos = place(new QPushButton(QStringLiteral("Visualizar Saldos"), d->PSaldos), "BtSaldos", 85, 6, 102, 25);
    d->Button2 = place(new QPushButton(QStringLiteral("Localizar por Valor"), d->PSaldos), "Button2", 192, 6, 121, 25);
    d->BtExportar = place(new QPushButton(QStringLiteral("Exportar"), d->PSaldos), "BtExportar", 318, 6, 75, 25);
    d->LValor = place(new QLabel(d->PSaldos), "LValor", 398, 6, 210, 25);
    d->Button1 = place(new QPushButton(QStringLiteral("Limpar"), d->PSaldos), "Button1", 536, 24, 75, 25);
    d->Button1->setVisible(false);

    const QFont captionFont = arial(10, true);
    // The 120 by 17 size is only a start: adjustSize fits the label to its text, and must follow
    // setFont so that it measures the bold 10-point font.
    auto caption = [&](const char* name, const QString& text, int left, int top) {
        auto* label = place(new QLabel(text, d->PSaldos), name, left, top, 120, 17);
        label->setFont(captionFont);
        label->adjustSize();
        return label;
    };
    // Unlike the captions, these labels keep their full width of 110, so a figure that gets longer
    // grows to the left. LCredito, with its right edge at 236, starts at 126.
    auto value = [&](const char* name, int right, int top) {
        auto* label = rightAlignedLabel(d->PSaldos, name, QStringLiteral("0,00"), right, top, 110);
        label->setFont(captionFont);
        QPalette red = label->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        label->setPalette(red);
        return label;
    };
    d->Label3 = caption("Label3", QStringLiteral("Total de Crédito:"), 13, 37);
    d->LCredito = value("LCredito", 236, 37);
    d->Label4 = caption("Label4", QStringLiteral("Total de Débito:"), 17, 54);
    d->LDebito = value("LDebito", 236, 54);
    d->Label7 = caption("Label7", QStringLiteral("Saldo Liberado:"), 253, 37);
    d->LLiberado = value("LLiberado", 476, 37);
    d->Label5 = caption("Label5", QStringLiteral("Saldo Bloqueado:"), 241, 54);
    d->LBloqueado = value("LBloqueado", 476, 54);
    d->Label8 = caption("Label8", QStringLiteral("Saldo Total:"), 278, 72);
    d->LSaldoTotal = value("LSaldoTotal", 476, 72);
    new WholeLabelsOnly(d->PSaldos);
}

// The body is defined here and not in the header, so a call with a new lambda from another source
// file would not link; the connections that need it are made in this file.
template <class F>
void TFormPrincipal::handler(F&& body) {
    // The histories are filled inside the guard, so a failure there is treated like one in the
    // handler, and `body` does not run after it. `body` is captured by reference and must be
    // called before this function returns.
    platform::guarded(this, [this, &body] {
        // No handler runs with the start-up's histories still due, nor meets their turn inside
        // its own work (an import's bar, the general query).
        fillDueHistories();
        body();
    });
}

void TFormPrincipal::fillDueHistories() {
    // The running timer is itself the mark that the histories are due. FillHistories stops it
    // before reading, so a failed read is not tried again by every later handler, and a handler
    // that runs meanwhile does not start a second one.
    if (d->historiesLater.isActive()) FillHistories();
}

void TFormPrincipal::connectHandlers() {
    connect(d->BtImportar, &QPushButton::clicked, this, [this] { handler([this] { BtImportarClick(); }); });
    connect(d->Button1, &QPushButton::clicked, this, [this] { handler([this] { Button1Click(); }); });
    connect(d->BtImportacoes, &QPushButton::clicked, this, [this] { handler([this] { BtImportacoesClick(); }); });
    connect(d->BtSaldos, &QPushButton::clicked, this, [this] { handler([this] { BtSaldosClick(); }); });
    connect(d->BtImprimir, &QPushButton::clicked, this, [this] { handler([this] { BtImprimirClick(); }); });
    connect(d->BtExportar, &QPushButton::clicked, this, [this] { handler([this] { BtExportarClick(); }); });
    connect(d->Detalhes1, &QAction::triggered, this, [this] { handler([this] { Detalhes1Click(); }); });
    connect(d->MarcarLocalizado1, &QAction::triggered, this, [this] { handler([this] { MarcarLocalizado1Click(); }); });
    connect(d->Desmarcar1, &QAction::triggered, this, [this] { handler([this] { Desmarcar1Click(); }); });
    connect(d->DS_Extratos.selectionModel(), &QItemSelectionModel::selectionChanged, &d->selectionFiguresLater,
            qOverload<>(&QTimer::start));
    connect(&d->selectionFiguresLater, &QTimer::timeout, this, [this] { handler([this] { showListFigures(); }); });
    // Every list that opens (a filter, a sort) gets its own figures; a newer one replaces those
    // still due, and a closed one shows none.
    connect(&d->Qry_Extratos, &fb::Query::opened, &d->listFiguresLater, qOverload<>(&QTimer::start));
    // The timer goes before the list when the window is released: no call comes from its end.
    connect(&d->Qry_Extratos, &fb::Query::aboutToClose, &d->listFiguresLater, [this] {
        // Stopping the timer first keeps a slice already due from reading a list that is closing;
        // the cleared figures and flags let the next list start from nothing. This runs outside
        // handler(), inside whatever work closes the query, so it fills no histories, and an
        // exception here would go back into that work.
        d->listFiguresLater.stop();
        d->periodFigures.clear();
        endFiguresProgress();
        d->listedFigures = {};
        d->listedFiguresRead = false;
        d->listedFiguresStopped = false;
        d->LContagem->clear();
    });
    connect(&d->listFiguresLater, &QTimer::timeout, this, [this] { handler([this] { readListFigures(); }); });
    // A single-shot timer is no longer active when its timeout arrives, so handler() finds nothing
    // due and the histories are read once, by the body.
    connect(&d->historiesLater, &QTimer::timeout, this, [this] { handler([this] { FillHistories(); }); });
    // handler() already does the filling, so the body finds the timer stopped. Passing through it
    // here puts a failed read under the same guard as the buttons.
    new DueBeforeUse(d->CAgrupamento, [this] { handler([this] { fillDueHistories(); }); });
    connect(d->BtParar, &QPushButton::clicked, this, [this] { handler([this] { stopListFigures(); }); });
    connect(d->Atualizar1, &QAction::triggered, this, [this] { handler([this] { Atualizar1Click(); }); });
    connect(d->Copiar1, &QAction::triggered, this, [this] { handler([this] { Copiar1Click(); }); });
    connect(d->RxDBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { handler([this, column] { RxDBGrid1TitleClick(column); }); });
    connect(d->titleDrag, &TitleDrag::columnResizedByUser, this, [this](int column, int width) {
        handler([this, column, width] { RxDBGrid1ColumnResized(column, width); });
    });
    // Enter or a double click on a row opens it as the menu item does.
    connect(d->RxDBGrid1, &QAbstractItemView::activated, d->Detalhes1, &QAction::trigger);
    connect(d->SpeedButton2, &QToolButton::clicked, this, [this] { handler([this] { SpeedButton2Click(); }); });
    connect(d->Button2, &QPushButton::clicked, this, [this] { handler([this] { Button2Click(); }); });
    // dateChanged comes from setDate in code as well as from the user, so code that moves the
    // dates without wanting a new list must block the signal, as showPeriod does.
    connect(d->Data1, &QDateEdit::dateChanged, this, [this] { handler([this] { Data1Change(); }); });
    connect(d->Data2, &QDateEdit::dateChanged, this, [this] { handler([this] { Data1Change(); }); });
    // activated is sent only for a choice by the user, so setting the index in code does not rerun
    // the list.
    connect(d->CAgrupamento, &QComboBox::activated, this, [this] { handler([this] { Data1Change(); }); });
    connect(d->RSituacao, &RadioGroup::clicked, this, [this] { handler([this] { Data1Change(); }); });
    // Adding, removing or selecting tabs in code also sends currentChanged; FillAccounts and
    // showAccountEntries block it for that reason.
    connect(d->TabConta, &QTabBar::currentChanged, this, [this] { handler([this] { TabContaChange(); }); });
}

void TFormPrincipal::FormCreate() {
    platform::installExceptionHandler(this, [this](const platform::AppError& error) { AppException(error); });
}

// The connection is already closed when closed() is emitted, so a listener must not expect to read
// from the database through this window.
void TFormPrincipal::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
    emit closed();
}

void TFormPrincipal::FormClose() {
    // Nothing is read after the window closed, not even the histories still due.
    d->historiesLater.stop();
    d->managerConnection.reset();
    d->AIBZVK.disconnect();
}

void TFormPrincipal::showPeriod(QDate from, QDate to) {
    // Both signals are held back until the function ends. Otherwise, going from January to March,
    // the first setDate would run a list from 1 March to 31 January before the second date was
    // set. The caller runs the list itself when it wants one.
    const QSignalBlocker quietFrom(d->Data1), quietTo(d->Data2);
    d->Data1->setDate(from);
    d->Data2->setDate(to);
}

void TFormPrincipal::showAccountEntries(const QString& accountKey, QDate from, QDate to) {
    QStringList keys;
    for (int index = 0; index < d->TabConta->count(); ++index) keys << d->TabConta->tabText(index);
    const int tab = int(keys.indexOf(accountKey));
    // A key without a tab leaves the controls and the list exactly as they were; the match is
    // exact and case-sensitive.
    if (tab < 0) return;
    {
        const QSignalBlocker quiet(d->TabConta);
        d->TabConta->setCurrentIndex(tab);
    }
    showPeriod(from, to);
    d->CAgrupamento->setCurrentIndex(0);
    d->RSituacao->setItemIndex(0);
    // All the controls are set before the single ApplyFilter, and the order is reset before it
    // too, since the new filter takes over the order in force.
    showOrder(ListOrder{});
    ApplyFilter(QString());
}

void TFormPrincipal::openDatabase(const QString& databaseName, const QString& userName, const QString& password) {
    // The name and credentials are read when connecting, so an open connection is closed before
    // they change.
    if (d->AIBZVK.connected()) d->AIBZVK.disconnect();
    d->AIBZVK.setDatabaseName(databaseName);
    // Without the clear, a second call would leave four credential lines, the old user and
    // password among them.
    d->AIBZVK.params().clear();
    d->AIBZVK.params() << QStringLiteral("user_name=") + userName << QStringLiteral("password=") + password;
    d->AIBZVK.connect();
    // Asked only after connecting, as the answer depends on the database just opened; another
    // database may show or hide the button again.
    d->BtImportacoes->setVisible(d->historyTables.of(d->AIBZVK).imports);
}

const store::TableIndexes& TFormPrincipal::tableIndexes() { return d->tableIndexes.of(d->AIBZVK); }

QString TFormPrincipal::selectedAccountKey() const {
    const int index = d->TabConta->currentIndex();
    // QTabBar gives -1 when there are no tabs. ApplyFilter tests for that first and returns
    // quietly, so this error is for callers that cannot go on without an account.
    if (index < 0)
        throw platform::IndexError(
            QStringLiteral("Nenhuma conta selecionada (índice de aba %1 fora dos limites).").arg(index));
    return d->TabConta->tabText(index);
}

StatementFilter TFormPrincipal::currentFilter(const QString& amount) const {
    StatementFilter filter;
    filter.accountKey = selectedAccountKey();
    filter.from = d->Data1->date();
    filter.to = d->Data2->date();
    if (d->CAgrupamento->currentIndex() > 0) filter.history = d->CAgrupamento->currentText();
    // A group with nothing chosen, index -1, counts as the first choice, Todas.
    filter.situation = static_cast<Situation>(std::max(0, d->RSituacao->itemIndex()));
    filter.amount = amount;
    // The one field taken neither from a control nor from the argument: it is carried over from
    // the last filter. A caller that wants another order must set it before ApplyFilter, as
    // Data1Change does through showOrder.
    filter.order = d->listedFilter.order;
    return filter;
}

void TFormPrincipal::ApplyFilter(const QString& amount) {
    d->LValor->clear();
    // Without an account tab the previous list stays as it is, though the text in LValor is
    // already cleared.
    if (d->TabConta->currentIndex() < 0) return;
    // The engine sorts the whole period before the first row comes.
    const platform::BusyCursor busy;
    const store::TableIndexes& indexes = tableIndexes();
    // currentFilter reads the old listedFilter for its order before the assignment replaces it.
    // The new filter is stored before the list opens, so if opening fails it describes the list
    // that was asked for.
    d->listedFilter = currentFilter(amount);
    openStatementList(d->Qry_Extratos, d->listedFilter, statementListPlan(indexes, d->listedFilter.accountKey));
    // The button's caption serves as the state here: while it offers to hide the balances they are
    // refreshed with each new list. Changing that text elsewhere without changing it here would
    // leave the figures of the earlier list standing.
    if (d->BtSaldos->text() == QStringLiteral("Ocultar Saldos")) UpdateBalances();
}

void TFormPrincipal::ScaleToScreen() {
    // Has to come first, because fitGridToFont reads the grid's font after this step.
    d->CoreRes1->ScaleControls();
    // The grid's font may have grown with the controls; its titles and fixed widths grow alike.
    fitGridToFont(d->CoreRes1);
    // fitGridToFont has just written the layout's width to every column, so the clerk's own widths
    // go in after it.
    restoreColumnWidths();
}

// A list of other entries starts in the date and history order again.
void TFormPrincipal::Data1Change() {
    showOrder(ListOrder{});
    ApplyFilter(QString());
}

void TFormPrincipal::TabContaChange() {
    showOrder(ListOrder{});
    ApplyFilter(QString());
}

void TFormPrincipal::FillHistoriesLater() {
    {
        const QSignalBlocker quiet(d->CAgrupamento);
        d->CAgrupamento->clear();
        d->CAgrupamento->addItem(QStringLiteral("Todos"));
    }
    d->historiesLater.start();
}

void TFormPrincipal::FillHistories() {
    d->historiesLater.stop();
    // The choice is remembered by its text, since its index can change when the list is refilled.
    const QString selected = d->CAgrupamento->currentIndex() > 0 ? d->CAgrupamento->currentText() : QString();
    const auto read = tableIndexes().historiesByIndex ? store::ListRead::IndexSkip : store::ListRead::Distinct;
    // The first report, with nothing done yet, brings the total and sets up the bar; the later
    // ones only move it.
    const QStringList histories = store::distinctHistories(d->Qry_Geral, read, [this](int total, int done) {
        if (done == 0) startProgress(*d->P1, total);
        else d->P1->setValue(done);
    });
    QStringList sorted = histories;
    // The list keeps its items in the user's collation order, as the platform's sorted list did.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    const QSignalBlocker quiet(d->CAgrupamento);
    d->CAgrupamento->clear();
    d->CAgrupamento->addItems(sorted);
    // Inserted after the sort, so it stands at index 0 whatever the histories are called and
    // however the locale orders them.
    d->CAgrupamento->insertItem(0, QStringLiteral("Todos"));
    const int keep =
        selected.isEmpty() ? -1 : d->CAgrupamento->findText(selected, Qt::MatchExactly | Qt::MatchCaseSensitive);
    d->CAgrupamento->setCurrentIndex(keep > 0 ? keep : 0);
    restProgress(*d->P1);
}

void TFormPrincipal::FillAccounts() {
    const QString selected =
        d->TabConta->currentIndex() >= 0 ? d->TabConta->tabText(d->TabConta->currentIndex()) : QString();
    const auto read = tableIndexes().accountsByIndex ? store::ListRead::IndexSkip : store::ListRead::Distinct;
    const QStringList keys = store::distinctAccountKeys(d->Qry_Geral, read);
    // Emptying and refilling the bar moves the current tab several times, and each move would
    // otherwise run a list for an account passed on the way.
    const QSignalBlocker quiet(d->TabConta);
    while (d->TabConta->count() > 0) d->TabConta->removeTab(0);
    for (const QString& key : keys) d->TabConta->addTab(key);
    const int keep = int(keys.indexOf(selected));
    // The tabs follow the order of the keys, so a key's index is its tab's. An account that has
    // gone gives way to the first tab, and an empty table leaves -1, for which ApplyFilter runs
    // nothing.
    d->TabConta->setCurrentIndex(keep >= 0 ? keep : (keys.isEmpty() ? -1 : 0));
}

QString TFormPrincipal::activeControlName() const {
    // Qt's inner parts (a date picker's edit field) stand for the component that holds them.
    for (QWidget* widget = QApplication::focusWidget(); widget && widget != this; widget = widget->parentWidget()) {
        // isAncestorOf also requires both widgets to be in the same window, so the focus in a
        // dialog or elsewhere in the host gives an empty name.
        if (!isAncestorOf(widget)) return {};
        const QString name = widget->objectName();
        // Unnamed widgets and Qt's own are passed over on the way up: with the focus in the edit
        // field inside Data1, the walk goes on to its parent and returns "Data1".
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_"))) return name;
    }
    return {};
}

void TFormPrincipal::AppException(const platform::AppError& error) {
    errors::AppException(error, windowTitle(), activeControlName(), this);
}

}  // namespace browser
