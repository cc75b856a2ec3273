// Builds the main window's controls in their designed places and routes every handler through
// the guarded call; the handlers' logic lives in the subsystems.
#include "browser/main_window.h"

#include "browser/aligned_panel.h"
#include "browser/filter_query.h"
#include "browser/radio_group.h"
#include "browser/read_ahead.h"
#include "browser/statement_columns.h"
#include "browser/statement_model.h"
#include "errors/app_exception.h"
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

namespace browser {
namespace {

using platform::place;

QFont arial(int points, bool bold = false) {
    QFont font(QStringLiteral("Arial"), points);
    font.setBold(bold);
    return font;
}

// A right-aligned label whose right edge stays where it is designed.
QLabel* rightAlignedLabel(QWidget* parent, const char* name, const QString& text, int right, int top, int width) {
    auto* label = place(new QLabel(text, parent), name, right - width, top, width, 17);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QDateEdit* datePicker(QWidget* parent, const char* name, int left) {
    auto* picker = place(new QDateEdit(parent), name, left, 6, 100, 22);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    QPalette palette = picker->palette();
    palette.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xDF));
    picker->setPalette(palette);
    return picker;
}

// Shows a panel's labels only while the panel holds them whole: the closed balances panel keeps
// its buttons and shows no part of a figure.
class WholeLabelsOnly : public QObject {
public:
    explicit WholeLabelsOnly(QFrame* panel) : QObject(panel), panel_(panel) { panel->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == panel_ && event->type() == QEvent::Resize) {
            const int inside = panel_->height() - panel_->frameWidth();
            for (QLabel* label : panel_->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
                label->setVisible(label->geometry().bottom() < inside);
        }
        return false;
    }

private:
    QFrame* panel_;
};

}  // namespace

const QString TFormPrincipal::kOpenDialogFilter =
    QStringLiteral("Extratos do Banco (*.bbt)|*.bbt|Extratos OFX (*.ofx)|*.ofx|Todos os Arquivos (*.*)|*.*");

TFormPrincipal::TFormPrincipal(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FormPrincipal"));
    setWindowTitle(QStringLiteral("Formulário Padrão"));
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(arial(8));
    resize(784, 524);

    Qry_INSExtrato = new fb::Query(AIBZVK, Tr_INSExtrato, this);
    Qry_INSExtrato->setObjectName(QStringLiteral("Qry_INSExtrato"));
    Qry_INSExtrato->setSql({QStringLiteral("INSERT INTO EXTRATOS(DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA) "),
                            QStringLiteral("VALUES(:XDATA, :XAGO, :XDOCUMENTO, :XHISTORICO, :XVALOR, :XSITUACAO, 'NÃO', :XAG, :XCONTA)")});
    Qry_Extratos = new fb::Query(AIBZVK, Tr_Extratos, this);
    Qry_Extratos->setObjectName(QStringLiteral("Qry_Extratos"));
    Qry_Extratos->setSql({QStringLiteral("SELECT * FROM EXTRATOS ORDER BY DATA")});
    Qry_Geral = new fb::Query(AIBZVK, Tr_Geral, this);
    Qry_Geral->setObjectName(QStringLiteral("Qry_Geral"));
    DS_Extratos = new StatementModel(*Qry_Extratos, this);
    DS_Extratos->setObjectName(QStringLiteral("DS_Extratos"));
    listReadAhead = new ListReadAhead(*Qry_Extratos, ListReadAhead::kDefaultCap, this);
    listReadAhead->setObjectName(QStringLiteral("listReadAhead"));

    buildTopPanel();
    buildList();
    buildBalancesPanel();

    ZVKUser1 = new login::TZVKUser(this);
    ZVKUser1->setObjectName(QStringLiteral("ZVKUser1"));
    ZVKUser1->setDataBase(&AIBZVK);
    ZVKUser1->setTitulo(QStringLiteral("Login"));
    CoreRes1 = new scaling::TCoreRes(this);
    CoreRes1->setObjectName(QStringLiteral("CoreRes1"));
    CoreRes1->setCorrectFactor(0);
    CoreRes1->setResBaseWidth(800);
    CoreRes1->setResBaseHeight(600);
    CoreRes1->setKeepParentFont(scaling::TCoreRes::pfDisable);
    CoreRes1->setExceptions({QStringLiteral("PaintBox1"), QStringLiteral("FCaption"), QStringLiteral("LVersao"),
                             QStringLiteral("BtFechar"), QStringLiteral("BtMinimizar"), QStringLiteral("NewGrid1")});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FlatPanel2);
    layout->addWidget(TabConta);
    layout->addWidget(RxDBGrid1, 1);
    layout->addWidget(PSaldos);

    connectHandlers();
    FormCreate();
}

TFormPrincipal::~TFormPrincipal() {
    platform::removeExceptionHandler(this);
}

void TFormPrincipal::buildTopPanel() {
    FlatPanel2 = new AlignedPanel(this);
    FlatPanel2->setObjectName(QStringLiteral("FlatPanel2"));
    FlatPanel2->setPanelHeight(76);
    FlatPanel2->setAutoFillBackground(true);
    QPalette palette = FlatPanel2->palette();
    palette.setColor(QPalette::Window, QColor(0xF4, 0xF4, 0xF4));
    FlatPanel2->setPalette(palette);

    BtImportar = place(new QPushButton(QStringLiteral("Importar"), FlatPanel2), "BtImportar", 7, 6, 97, 25);
    BtParar = place(new QPushButton(QStringLiteral("Parar"), FlatPanel2), "BtParar", 7, 6, 97, 25);
    BtParar->setToolTip(QStringLiteral("Para a importação (Esc); o que já foi gravado fica."));
    BtParar->hide();
    P1 = place(new QProgressBar(FlatPanel2), "P1", 7, 39, 97, 28);
    // A framed bar that reads "0%" before any import, never an empty box like an edit field.
    P1->setRange(0, 100);
    P1->setValue(0);
    P1->setTextVisible(true);
    P1->setAlignment(Qt::AlignCenter);
    QPalette groove = P1->palette();
    groove.setColor(QPalette::Base, QColor(0xE4, 0xE4, 0xE4));
    P1->setPalette(groove);
    Label1 = rightAlignedLabel(FlatPanel2, "Label1", QStringLiteral("De :"), 130, 9, 25);
    Label1->setFont(arial(8, true));
    Data1 = datePicker(FlatPanel2, "Data1", 133);
    Label2 = rightAlignedLabel(FlatPanel2, "Label2", QStringLiteral("Até :"), 262, 9, 27);
    Label2->setFont(arial(8, true));
    Data2 = datePicker(FlatPanel2, "Data2", 266);
    CAgrupamento = place(new QComboBox(FlatPanel2), "CAgrupamento", 370, 6, 340, 22);
    CAgrupamento->setEditable(false);
    SpeedButton2 = place(new QToolButton(FlatPanel2), "SpeedButton2", 131, 39, 152, 28);
    SpeedButton2->setText(QStringLiteral("Localizar Documento na Lista"));
    SpeedButton2->setAutoRaise(true);
    QPalette navy = SpeedButton2->palette();
    navy.setColor(QPalette::ButtonText, QColor(0, 0, 0x80));
    SpeedButton2->setPalette(navy);
    RSituacao = new RadioGroup(QStringLiteral("Situação"),
                               {QStringLiteral("Todas"), QStringLiteral("Crédito"), QStringLiteral("Débito"),
                                QStringLiteral("Bloqueado"), QStringLiteral("Localizados")},
                               FlatPanel2);
    place(RSituacao, "RSituacao", 288, 33, 421, 35);
    RSituacao->setItemIndex(0);
}

void TFormPrincipal::buildList() {
    TabConta = new QTabBar(this);
    TabConta->setObjectName(QStringLiteral("TabConta"));
    TabConta->setExpanding(false);
    TabConta->setDrawBase(true);

    RxDBGrid1 = new QTableView(this);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setModel(DS_Extratos);
    RxDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RxDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    RxDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    RxDBGrid1->setShowGrid(true);
    RxDBGrid1->setWordWrap(false);
    RxDBGrid1->verticalHeader()->setFixedWidth(12);
    RxDBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    RxDBGrid1->horizontalHeader()->setHighlightSections(false);
    QPalette palette = RxDBGrid1->palette();
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    RxDBGrid1->setPalette(palette);
    fitGridToFont();

    PopupMenu1 = new QMenu(RxDBGrid1);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Detalhes1 = PopupMenu1->addAction(QStringLiteral("Detalhes"));
    Detalhes1->setObjectName(QStringLiteral("Detalhes1"));
    RxDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RxDBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(RxDBGrid1->viewport()->mapToGlobal(at)); });
}

void TFormPrincipal::fitGridToFont(const scaling::TCoreRes* scaling) {
    const QFont titleFont = arial(9, true);
    RxDBGrid1->horizontalHeader()->setFont(scaling ? scaling->scaledFont(titleFont) : titleFont);
    const double factor = scaling ? scaling->Factor() : 1.0;
    const QFontMetrics cells(RxDBGrid1->font());
    // A row is 17 high for the designed 8-point font, and higher when the font was scaled up.
    RxDBGrid1->verticalHeader()->setDefaultSectionSize(std::max(17, cells.height() + 4));
    // A column is as wide as its field's display width in characters, or its title, unless the
    // layout fixes it (Histórico 198, Obs 500, times the scaling factor).
    const QFontMetrics titles(RxDBGrid1->horizontalHeader()->font());
    const int characters[ColumnCount] = {10, 10, 20, 0, 16, 1, 3, 0};
    const int fixed[ColumnCount] = {0, 0, 0, 198, 0, 0, 0, 500};
    for (int i = 0; i < ColumnCount; ++i) {
        const int text = cells.averageCharWidth() * characters[i];
        const int title = titles.horizontalAdvance(statementColumns()[i].label);
        RxDBGrid1->setColumnWidth(i, fixed[i] ? int(std::nearbyint(fixed[i] * factor)) : std::max(text, title) + 8);
    }
}

void TFormPrincipal::buildBalancesPanel() {
    PSaldos = new AlignedPanel(this);
    PSaldos->setObjectName(QStringLiteral("PSaldos"));
    PSaldos->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    PSaldos->setPanelHeight(112);

    BtImprimir = place(new QPushButton(QStringLiteral("Imprimir"), PSaldos), "BtImprimir", 5, 6, 75, 25);
    BtSaldos = place(new QPushButton(QStringLiteral("Visualizar Saldos"), PSaldos), "BtSaldos", 85, 6, 102, 25);
    Button2 = place(new QPushButton(QStringLiteral("Localizar por Valor"), PSaldos), "Button2", 192, 6, 121, 25);
    LValor = place(new QLabel(PSaldos), "LValor", 318, 6, 210, 25);
    Button1 = place(new QPushButton(QStringLiteral("Limpar"), PSaldos), "Button1", 536, 24, 75, 25);
    Button1->setVisible(false);

    const QFont captionFont = arial(10, true);
    auto caption = [&](const char* name, const QString& text, int left, int top) {
        auto* label = place(new QLabel(text, PSaldos), name, left, top, 120, 17);
        label->setFont(captionFont);
        label->adjustSize();
        return label;
    };
    auto value = [&](const char* name, int right, int top) {
        auto* label = rightAlignedLabel(PSaldos, name, QStringLiteral("0,00"), right, top, 110);
        label->setFont(captionFont);
        QPalette red = label->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        label->setPalette(red);
        return label;
    };
    Label3 = caption("Label3", QStringLiteral("Total de Crédito:"), 13, 37);
    LCredito = value("LCredito", 236, 37);
    Label4 = caption("Label4", QStringLiteral("Total de Débito:"), 17, 54);
    LDebito = value("LDebito", 236, 54);
    Label7 = caption("Label7", QStringLiteral("Saldo Liberado:"), 253, 37);
    LLiberado = value("LLiberado", 476, 37);
    Label5 = caption("Label5", QStringLiteral("Saldo Bloqueado:"), 241, 54);
    LBloqueado = value("LBloqueado", 476, 54);
    Label8 = caption("Label8", QStringLiteral("Saldo Total:"), 278, 72);
    LSaldoTotal = value("LSaldoTotal", 476, 72);
    new WholeLabelsOnly(PSaldos);
}

template <class F>
void TFormPrincipal::handler(F&& body) {
    platform::guarded(this, std::forward<F>(body));
}

void TFormPrincipal::connectHandlers() {
    connect(BtImportar, &QPushButton::clicked, this, [this] { handler([this] { BtImportarClick(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { handler([this] { Button1Click(); }); });
    connect(BtSaldos, &QPushButton::clicked, this, [this] { handler([this] { BtSaldosClick(); }); });
    connect(BtImprimir, &QPushButton::clicked, this, [this] { handler([this] { BtImprimirClick(); }); });
    connect(Detalhes1, &QAction::triggered, this, [this] { handler([this] { Detalhes1Click(); }); });
    // Enter or a double click on a row opens it as the menu item does.
    connect(RxDBGrid1, &QAbstractItemView::activated, Detalhes1, &QAction::trigger);
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { handler([this] { SpeedButton2Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { handler([this] { Button2Click(); }); });
    connect(Data1, &QDateEdit::dateChanged, this, [this] { handler([this] { Data1Change(); }); });
    connect(Data2, &QDateEdit::dateChanged, this, [this] { handler([this] { Data1Change(); }); });
    connect(CAgrupamento, &QComboBox::activated, this, [this] { handler([this] { Data1Change(); }); });
    connect(RSituacao, &RadioGroup::clicked, this, [this] { handler([this] { Data1Change(); }); });
    connect(TabConta, &QTabBar::currentChanged, this, [this] { handler([this] { TabContaChange(); }); });
    // The grid's selected row is the query's current row, both ways.
    connect(RxDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && current.row() != Qry_Extratos->currentRow())
                    handler([this, row = current.row()] { Qry_Extratos->moveTo(row); });
            });
    connect(Qry_Extratos, &fb::Query::currentRowChanged, this, [this](int row) {
        if (row < 0 || row >= DS_Extratos->rowCount()) return;
        const QModelIndex index = DS_Extratos->index(row, RxDBGrid1->currentIndex().isValid() ? RxDBGrid1->currentIndex().column() : 0);
        if (RxDBGrid1->currentIndex().row() != row) {
            RxDBGrid1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            RxDBGrid1->scrollTo(index);
        }
    });
}

void TFormPrincipal::FormCreate() {
    platform::installExceptionHandler(this, [this](const platform::AppError& error) { AppException(error); });
}

void TFormPrincipal::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
    emit closed();
}

void TFormPrincipal::FormClose() {
    AIBZVK.disconnect();
}

QString TFormPrincipal::selectedAccountKey() const {
    const int index = TabConta->currentIndex();
    if (index < 0) throw platform::IndexError(QStringLiteral("Nenhuma conta selecionada (índice de aba %1 fora dos limites).").arg(index));
    return TabConta->tabText(index);
}

StatementFilter TFormPrincipal::currentFilter(const QString& amount) const {
    StatementFilter filter;
    filter.accountKey = selectedAccountKey();
    filter.from = Data1->date();
    filter.to = Data2->date();
    if (CAgrupamento->currentIndex() > 0) filter.history = CAgrupamento->currentText();
    filter.situation = static_cast<Situation>(std::max(0, RSituacao->itemIndex()));
    filter.amount = amount;
    return filter;
}

void TFormPrincipal::ApplyFilter(const QString& amount) {
    LValor->clear();
    if (TabConta->currentIndex() < 0) return;
    // The engine sorts the whole period before the first row comes.
    const platform::BusyCursor busy;
    const store::TableIndexes& indexes = tableIndexes();
    openStatementList(Tr_Extratos, *Qry_Extratos, currentFilter(amount),
                      statementListPlan(indexes.dateHistoryIndex, indexes.accountKeyIndex));
    if (BtSaldos->text() == QStringLiteral("Ocultar Saldos")) UpdateBalances();
}

void TFormPrincipal::ScaleToScreen() {
    CoreRes1->ScaleControls();
    // The grid's font may have grown with the controls; its titles and fixed widths grow alike.
    fitGridToFont(CoreRes1);
}

void TFormPrincipal::Data1Change() { ApplyFilter(QString()); }

void TFormPrincipal::TabContaChange() { ApplyFilter(QString()); }

void TFormPrincipal::FillHistories() {
    const QString selected = CAgrupamento->currentIndex() > 0 ? CAgrupamento->currentText() : QString();
    const auto read = tableIndexes().historiesByIndex ? store::ListRead::IndexSkip : store::ListRead::Distinct;
    const QStringList histories = store::distinctHistories(*Qry_Geral, read, [this](int total, int done) {
        if (done == 0) P1->setMaximum(std::max(total, 1));
        else P1->setValue(done);
    });
    QStringList sorted = histories;
    // The list keeps its items in the user's collation order, as the platform's sorted list did.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    const QSignalBlocker quiet(CAgrupamento);
    CAgrupamento->clear();
    CAgrupamento->addItems(sorted);
    CAgrupamento->insertItem(0, QStringLiteral("Todos"));
    const int keep = selected.isEmpty() ? -1 : CAgrupamento->findText(selected, Qt::MatchExactly | Qt::MatchCaseSensitive);
    CAgrupamento->setCurrentIndex(keep > 0 ? keep : 0);
    P1->setValue(0);
}

void TFormPrincipal::FillAccounts() {
    const QString selected = TabConta->currentIndex() >= 0 ? TabConta->tabText(TabConta->currentIndex()) : QString();
    const auto read = tableIndexes().accountsByIndex ? store::ListRead::IndexSkip : store::ListRead::Distinct;
    const QStringList keys = store::distinctAccountKeys(*Qry_Geral, read);
    const QSignalBlocker quiet(TabConta);
    while (TabConta->count() > 0) TabConta->removeTab(0);
    for (const QString& key : keys) TabConta->addTab(key);
    const int keep = int(keys.indexOf(selected));
    TabConta->setCurrentIndex(keep >= 0 ? keep : (keys.isEmpty() ? -1 : 0));
}

QString TFormPrincipal::activeControlName() const {
    // Qt's inner parts (a date picker's edit field) stand for the component that holds them.
    for (QWidget* widget = QApplication::focusWidget(); widget && widget != this; widget = widget->parentWidget()) {
        if (!isAncestorOf(widget)) return {};
        const QString name = widget->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_"))) return name;
    }
    return {};
}

void TFormPrincipal::AppException(const platform::AppError& error) {
    errors::AppException(error, windowTitle(), activeControlName(), this);
}

}  // namespace browser
