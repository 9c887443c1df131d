/*
 * Cut-mix tab of the order editor. Q_MixCorte lists the order's OLVEN_PCP.ITEM_TABELA_PCP_MIX rows
 * with the mix, origin and lot descriptions, and holds its edits as cached updates written by
 * UpdateSQLMixCorte. Each post or delete runs gravaMix. gravaMix writes the change and has the
 * server rebuild the order's products from the mix, in its own transaction or in the caller's. It
 * then reopens the raw-material, item and input tabs, either at once or when the surrounding
 * transaction ends. Include opens the inclusion screen after storing the order header; delete
 * removes the current row.
 */
#include "order/TAbaMixCorte.h"

#include "data/utilities.h"
#include "order/TAbaInsumos.h"
#include "order/TAbaItensProduzir.h"
#include "order/TAbaMateriaPrima.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QColor>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pcp {

namespace {

// The order's mix rows with the mix's, the origin's and the production lot's descriptions.
const char* const SQL_MIX_CORTE = R"SQL(/*PRG# 7174*/
SELECT M.ID_ITEM_TABELA_PCP_MIX, M.ID_TABELA_PCP, M.ID_MIX_CORTE, M.ID_PROCEDENCIA, M.ID_PARAMETRO_LOTE,
       M.DATA_ABATE, M.QUANTIDADE_PROGRAMADA,
       MC.DESCRICAO DESCRICAO_MIX_CORTE, P.DESCRICAO DESCRICAO_PROCEDENCIA,
       PL.NUMERO_LOTE, PL.DESCRICAO DESCRICAO_LOTE
  FROM OLVEN_PCP.ITEM_TABELA_PCP_MIX M
  JOIN OLVEN_PCP.MIX_CORTE MC ON MC.ID_MIX_CORTE = M.ID_MIX_CORTE
  JOIN OLVEN_PCP.PROCEDENCIA P ON P.ID_PROCEDENCIA = M.ID_PROCEDENCIA
  JOIN OLVEN_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = M.ID_PARAMETRO_LOTE
 WHERE M.ID_TABELA_PCP = :id_tabela_pcp
 ORDER BY M.ID_ITEM_TABELA_PCP_MIX)SQL";

// The key is not typed by the user: Q_MixCorteAfterInsert fills ID_ITEM_TABELA_PCP_MIX from the
// sequence and ID_TABELA_PCP from the order.
const char* const SQL_INSERE_MIX = R"SQL(/*PRG# 7174*/
INSERT INTO OLVEN_PCP.ITEM_TABELA_PCP_MIX
  (ID_ITEM_TABELA_PCP_MIX, ID_TABELA_PCP, ID_MIX_CORTE, ID_PROCEDENCIA, ID_PARAMETRO_LOTE, DATA_ABATE,
   QUANTIDADE_PROGRAMADA)
VALUES
  (:ID_ITEM_TABELA_PCP_MIX, :ID_TABELA_PCP, :ID_MIX_CORTE, :ID_PROCEDENCIA, :ID_PARAMETRO_LOTE, :DATA_ABATE,
   :QUANTIDADE_PROGRAMADA))SQL";

// Keyed by the old id and leaving ID_TABELA_PCP out, so an edit can change the mix data but never
// moves the row to another order.
const char* const SQL_ALTERA_MIX = R"SQL(/*PRG# 7174*/
UPDATE OLVEN_PCP.ITEM_TABELA_PCP_MIX SET
  ID_MIX_CORTE = :ID_MIX_CORTE,
  ID_PROCEDENCIA = :ID_PROCEDENCIA,
  ID_PARAMETRO_LOTE = :ID_PARAMETRO_LOTE,
  DATA_ABATE = :DATA_ABATE,
  QUANTIDADE_PROGRAMADA = :QUANTIDADE_PROGRAMADA
WHERE ID_ITEM_TABELA_PCP_MIX = :OLD_ID_ITEM_TABELA_PCP_MIX)SQL";

const char* const SQL_EXCLUI_MIX = R"SQL(/*PRG# 7174*/
DELETE FROM OLVEN_PCP.ITEM_TABELA_PCP_MIX
WHERE ID_ITEM_TABELA_PCP_MIX = :OLD_ID_ITEM_TABELA_PCP_MIX)SQL";

// Server-side rebuild of the order's products from its mix rows; gravaMix runs it after every
// stored change.
const char* const SQL_ATUALIZAR_PRODUTOS_MIX = R"SQL(/*PRG# 7174*/
SELECT PKG_TABELA_PCP.ATUALIZAR_PRODUTOS_MIX(:p_id_tabela_pcp))SQL";

// The cell the user types in.
const QColor kDestaque(255, 255, 204);

} // namespace

// ---- construction ---------------------------------------------------------------------------------

TAbaMixCorte::TAbaMixCorte(TF_ProgramacaoOrdemProducaoDetalhe& editor) : TAba(editor, QStringLiteral("TabMixCorte"))
{
    // Data sets come first because the grid binds to DS_MixCorte. The translator comes last
    // because it addresses buttons and grid columns that must already exist.
    criaDados();
    criaControles();
    traduz();
}

TAbaMixCorte::~TAbaMixCorte() = default;

void TAbaMixCorte::criaDados()
{
    Q_MixCorte = new db::Query(this);
    Q_MixCorte->setObjectName(QStringLiteral("Q_MixCorte"));
    Q_MixCorte->setSql(QString::fromUtf8(SQL_MIX_CORTE));
    // With cached updates, a post only changes the data set; nothing reaches the table until
    // gravaMix calls applyUpdates.
    Q_MixCorte->setCachedUpdates(true);
    UpdateSQLMixCorte = new db::UpdateSql(this);
    UpdateSQLMixCorte->setObjectName(QStringLiteral("UpdateSQLMixCorte"));
    UpdateSQLMixCorte->setInsertSql(QString::fromUtf8(SQL_INSERE_MIX));
    UpdateSQLMixCorte->setModifySql(QString::fromUtf8(SQL_ALTERA_MIX));
    UpdateSQLMixCorte->setDeleteSql(QString::fromUtf8(SQL_EXCLUI_MIX));
    Q_MixCorte->setUpdateObject(UpdateSQLMixCorte);
    DS_MixCorte = new db::DataSource(Q_MixCorte, this);
    DS_MixCorte->setObjectName(QStringLiteral("DS_MixCorte"));
    Q_MixCorte->afterInsert = [this](db::Query&) { Q_MixCorteAfterInsert(); };
    Q_MixCorte->afterPost = [this](db::Query&) { Q_MixCorteAfterPost(); };
    Q_MixCorte->afterDelete = [this](db::Query&) { Q_MixCorteAfterDelete(); };
}

void TAbaMixCorte::criaControles()
{
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    cxGridMixCorte = new ui::GridView(this);
    cxGridMixCorte->setObjectName(QStringLiteral("cxGridMixCorte"));
    l->addWidget(cxGridMixCorte, 1);
    auto* comandos = new QWidget(this);
    comandos->setObjectName(QStringLiteral("TabMixCorte_Comandos"));
    auto* c = new QVBoxLayout(comandos);
    c->setContentsMargins(4, 0, 0, 0);
    c->setSpacing(2);
    c->addStretch(1);
    l->addWidget(comandos);
    SpeedButton4 = comando(c, comandos, QStringLiteral("SpeedButton4"), QStringLiteral("Inclui Mix"),
                           QStringLiteral("Inclui Mix Corte"));
    SpeedButton6 = comando(c, comandos, QStringLiteral("SpeedButton6"), QStringLiteral("Exclui Mix"),
                           QStringLiteral("Exclui Mix Corte"));

    // Code and description read only; the quantity typed in place, posted as soon as it is.
    ui::GridView* g = cxGridMixCorte;
    g->setDataSource(DS_MixCorte);
    db::QueryModel* m = g->model();
    const int codigo = m->addColumn(QStringLiteral("ID_MIX_CORTE"), QStringLiteral("Código"), 80);
    const int descricao = m->addColumn(QStringLiteral("DESCRICAO_MIX_CORTE"), QStringLiteral("Descrição"), 320);
    const int programado = m->addColumn(QStringLiteral("QUANTIDADE_PROGRAMADA"), QStringLiteral("Programado"), 110);
    m->setColumnReadOnly(codigo, true);
    m->setColumnReadOnly(descricao, true);
    m->setColumnDisplayFormat(programado, QStringLiteral(",0.000"));
    // Posting at once makes every typed quantity post its row. That fires AfterPost, so each edit
    // is stored and the products are rebuilt.
    m->setPostAtOnce(programado, true);
    // Only the quantity column gets the highlight; every other column gets an invalid QColor,
    // which leaves the grid's default background.
    m->cellBackground = [programado](const db::RowView&, int col) { return col == programado ? kDestaque : QColor(); };
    g->setGroupByBoxVisible(false);

    ui::connect(SpeedButton4, &QAbstractButton::clicked, this, &TAbaMixCorte::SpeedButton4Click);
    ui::connect(SpeedButton6, &QAbstractButton::clicked, this, &TAbaMixCorte::SpeedButton6Click);
}

void TAbaMixCorte::traduz()
{
    siLang_TabMixCorte = new ui::Translator(this);
    siLang_TabMixCorte->setObjectName(QStringLiteral("siLang_TabMixCorte"));
    ui::Translator* tr = siLang_TabMixCorte;
    tr->caption(SpeedButton4, {"Inclui Mix", "Agrega Mix", "Add Mix"});
    tr->hint(SpeedButton4, {"Inclui Mix Corte", "Agrega Mix de Corte", "Add Cut Mix"});
    tr->caption(SpeedButton6, {"Exclui Mix", "Borra Mix", "Delete Mix"});
    tr->hint(SpeedButton6, {"Exclui Mix Corte", "Borra Mix de Corte", "Delete Cut Mix"});
    db::QueryModel* m = cxGridMixCorte->model();
    // The column is found by field name, so each caption follows its field whatever the column
    // order.
    const auto coluna = [tr, m](const char* campo, const ui::Texts& texts) {
        const int c = m->columnOfField(QString::fromLatin1(campo));
        tr->custom(texts, [m, c](const QString& t) { m->setColumnCaption(c, t); }, m);
    };
    coluna("ID_MIX_CORTE", {"Código", "Código", "Code"});
    coluna("DESCRICAO_MIX_CORTE", {"Descrição", "Descripción", "Description"});
    coluna("QUANTIDADE_PROGRAMADA", {"Programado", "Programado", "Scheduled"});
}

// ---- hooks ------------------------------------------------------------------------------------------

void TAbaMixCorte::Criada()
{
    // The grid and the delete command are always released. Include is released only when
    // InclusaoMixCorteDisponivel allows it; otherwise it is marked pending.
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    f.LiberaComando(cxGridMixCorte);
    f.LiberaComando(SpeedButton6);
    if (InclusaoMixCorteDisponivel()) f.LiberaComando(SpeedButton4);
    else f.MarcaPendente(SpeedButton4);
}

void TAbaMixCorte::SituacaoAplicada(bool livre)
{
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    // One flag drives both commands and in-place editing, so the grid is never editable while the
    // commands are off, or the reverse.
    f.HabilitaComando(SpeedButton4, livre);
    f.HabilitaComando(SpeedButton6, livre);
    f.HabilitaEdicaoGrid(cxGridMixCorte, livre);
}

// ---- data -------------------------------------------------------------------------------------------

void TAbaMixCorte::AbreMixCorte()
{
    // Closing before binding the parameter makes open run the query again for the current order
    // instead of keeping stale rows.
    Q_MixCorte->close();
    Q_MixCorte->paramByName(QStringLiteral("id_tabela_pcp")).setValue(ordem(QStringLiteral("ID_TABELA_PCP")));
    Q_MixCorte->open();
}

void TAbaMixCorte::ReabreMixCorte()
{
    Q_MixCorte->paramByName(QStringLiteral("id_tabela_pcp")).setValue(ordem(QStringLiteral("ID_TABELA_PCP")));
    // Unlike AbreMixCorte, this returns to the row with the same ID_ITEM_TABELA_PCP_MIX after
    // reading again.
    ReabreMantendoPosicao(Q_MixCorte, QStringLiteral("ID_ITEM_TABELA_PCP_MIX"));
}

void TAbaMixCorte::AtualizaProdutosMix()
{
    Q_MixCorte->database().exec(QString::fromUtf8(SQL_ATUALIZAR_PRODUTOS_MIX),
                                {{QStringLiteral("p_id_tabela_pcp"), ordem(QStringLiteral("ID_TABELA_PCP"))}});
}

void TAbaMixCorte::Q_MixCorteAfterInsert()
{
    // Runs right after the new row appears and before the user types anything, so the key and the
    // order link are set before any post.
    Q_MixCorte->fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP_MIX"))
        .setValue(qint64(ProximoSequencial(QStringLiteral("olven_pcp.sq_item_tabela_pcp_mix"))));
    Q_MixCorte->fieldByName(QStringLiteral("ID_TABELA_PCP")).setValue(ordem(QStringLiteral("ID_TABELA_PCP")));
}

void TAbaMixCorte::Q_MixCorteAfterPost()
{
    gravaMix();
}

void TAbaMixCorte::Q_MixCorteAfterDelete()
{
    gravaMix();
}

void TAbaMixCorte::gravaMix()
{
    db::Database& d = Q_MixCorte->database();
    // propria is true only when no transaction is open. In that case this method commits or rolls
    // back itself; otherwise the row and the product rebuild join the caller's transaction and its
    // outcome.
    const bool propria = !d.inTransaction();
    if (propria) d.startTransaction();
    try {
        // Both steps share one transaction, so the products are rebuilt from exactly the rows
        // stored.
        Q_MixCorte->applyUpdates();
        AtualizaProdutosMix();
        if (propria) d.commit();
    } catch (...) {
        // Only a transaction this method opened is rolled back here. Inside a caller's transaction
        // the exception goes up and the caller ends it.
        if (propria) {
            try {
                if (d.inTransaction()) d.rollback();
            } catch (...) {
            }
            // Neither the row nor its products were stored: the row shows as stored before (a
            // deleted one comes back, a new one goes).
            try {
                Q_MixCorte->cancelUpdates();
            } catch (...) {
            }
        }
        // Rethrowing makes the post or delete itself fail, so the caller sees the refusal.
        throw;
    }
    if (propria) {
        // The cache is cleared only after a successful commit, and the other tabs reopen against
        // data that is already stored.
        Q_MixCorte->commitUpdates();
        reabreProdutos();
    } else {
        reabreProdutosAoFimDaTransacao();
    }
}

void TAbaMixCorte::AdiaReaberturaProdutos(bool on)
{
    // While deferral is on, reabreProdutos does nothing. Turning it off reopens once, so several
    // mix changes in a row cost a single reload of the other tabs.
    adiaReabertura_ = on;
    if (!on) reabreProdutos();
}

void TAbaMixCorte::reabreProdutos()
{
    if (adiaReabertura_) return;
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    // Only data sets already open are reopened. The inputs tab may not exist, so tbInsumos is
    // checked for null.
    if (f.TabMateriaPrima->Q_MateriaPrima->active()) f.TabMateriaPrima->ReabreMateriaPrima();
    if (f.TabItensProduzir->Q_ItemTabelaPCP->active()) f.TabItensProduzir->ReabreItens();
    if (f.tbInsumos && f.tbInsumos->Q_Insumos->active()) f.tbInsumos->ReabreInsumos();
}

void TAbaMixCorte::reabreProdutosAoFimDaTransacao()
{
    // The flag keeps the connection from stacking: three posts inside one transaction connect only
    // once, and the tabs reopen a single time.
    if (reabrirAoFim_) return;
    reabrirAoFim_ = true;
    QObject::connect(
        &Q_MixCorte->database(), &db::Database::transactionEnded, this,
        [this](bool) {
            reabrirAoFim_ = false;
            // Inside the caller's end of the transaction: a failure is told, its outcome stands.
            ui::guard([this] { reabreProdutos(); });
        },
        Qt::SingleShotConnection);
}

// ---- commands ----------------------------------------------------------------------------------------

void TAbaMixCorte::SpeedButton4Click()
{
    TF_ProgramacaoOrdemProducaoDetalhe& f = editor();
    // An order still being edited is stored first and put back into edit. The inclusion screen
    // then works on a stored header, and the user keeps editing.
    if (f.editando()) {
        f.Grava();
        f.MainTable->edit();
    }
    ExibeInclusaoMixCorte();
    // Reopening shows the rows the inclusion screen added, keeping the current row.
    ReabreMixCorte();
}

void TAbaMixCorte::SpeedButton6Click()
{
    // With nothing open or no rows, nothing happens. Otherwise the delete fires AfterDelete, which
    // stores it through gravaMix.
    if (!Q_MixCorte->active() || Q_MixCorte->isEmpty()) return;
    Q_MixCorte->deleteRecord();
}

} // namespace pcp
