// The mother-order editor opened from the list: member orders linked and unlinked, the header's
// lock, the missing-field messages and a link refused after another session took the order.

#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheMae.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "host/module.h"
#include "order/order_fixture.h"
#include "platform/db/query.h"
#include "platform/db/query_model.h"
#include "platform/ui/data_controls.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"
#include "support/statement_faults.h"
#include "data/DataModule_Library.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/language.h"

#include <QDialog>
#include <algorithm>
#include <memory>

namespace pcp::test {

// Fixture for the mother-order editor opened from the order list. It puts a search screen of its
// own into the global F_PesquisaGlobal5 for the length of each test. Its helpers open a mother
// order's row in the editor, answer the link search, and reduce a grid's query and an SQL result
// to the same per-key sums so the two can be compared.
class OrdemMaeTest : public OrderEditorTest {
protected:
    // The base SetUp runs first so the list and the database are ready before the search screen is
    // swapped in.
    void SetUp() override
    {
        OrderEditorTest::SetUp();
        // A search screen of the test's own; the module's one (if any) comes back afterwards.
        anterior_ = F_PesquisaGlobal5;
        // The global is pointed at the new screen before pesquisa_ takes ownership, so code that
        // reaches the search through the global finds this test's instance.
        F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
        pesquisa_.reset(F_PesquisaGlobal5);
    }
    // Undoes SetUp in reverse order: destroys the test's screen, puts back the previous global,
    // then lets the base fixture tear down.
    void TearDown() override
    {
        // The global still names the destroyed screen until the next line restores it, so nothing
        // may run between these two steps.
        pesquisa_.reset();
        F_PesquisaGlobal5 = anterior_;
        OrderEditorTest::TearDown();
    }
    // The global's value before SetUp. It is null when no search screen existed, and TearDown
    // writes it back.
    TF_PesquisaGlobal5* anterior_ = nullptr;
    // The editor instance held by the list. It is dereferenced without a check, so it may only be
    // used while the list owns one.
    TF_ProgramacaoOrdemProducaoDetalheMae& mae() { return *lista->F_ProgramacaoOrdemProducaoDetalheMae; }
    // Counts the orders whose id_tabela_pcp_mae is `m`. With m = 1 the query ends in
    // "id_tabela_pcp_mae = 1".
    qint64 membros(qint64 m)
    {
        return count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp where id_tabela_pcp_mae = ") + QString::number(m));
    }
    // The "Código" of every row the search screen currently lists, sorted ascending so tests can
    // use contains() or compare lists whatever order the screen uses. It only makes sense inside a
    // modal handler, while the search holds its candidates.
    QList<qint64> ofertas()
    {
        QList<qint64> out;
        db::Query& q = *F_PesquisaGlobal5->Query;
        for (int r = 0; r < q.rowCount(); ++r) out << db::RowView(q, r).value(QStringLiteral("Código")).toInt();
        std::sort(out.begin(), out.end());
        return out;
    }
    // The list on mother order `m`'s row (on the line and day of its member `ordem`), opened in
    // the editor for `script`.
    void abreMae(qint64 ordem, qint64 m, const std::function<void(TF_ProgramacaoOrdemProducaoDetalheMae&)>& script)
    {
        // selecionaOrdem may stop on an ASSERT. That only returns from the helper, so
        // HasFatalFailure keeps this one from going on without a selected order.
        selecionaOrdem(ordem);
        if (HasFatalFailure()) return;
        // Locates the row by two fields separated by ';'. TABELA_MAE = 1 picks the mother order's
        // row, not an order row that may share the same id.
        ASSERT_TRUE(MainTable->locate(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"),
                                      {db::Variant(static_cast<long long>(m)), db::Variant(1)}));
        // The handler is registered before the click that opens the editor modally. It runs the
        // script and, if the editor is still open, leaves through B_Sair, answering No to any
        // question so unsaved changes are dropped. The fallback is then cleared so later messages
        // are checked again.
        dlg.expectModal([&](QDialog&) {
            ativa(mae());
            script(mae());
            if (mae().isVisible()) {
                // Leaving asks only when something is still unsaved.
                dlg.setFallback([](const auto&) { return int(ui::mrNo); });
                mae().B_Sair->click();
                dlg.setFallback({});
            }
        });
        // B_Altera opens the editor on the located row; verify then checks that every expected
        // dialog and message was actually shown.
        lista->B_Altera->click();
        dlg.verify();
    }
    // Mother order 1 (orders 9 and 10).
    void abreMae1(const std::function<void(TF_ProgramacaoOrdemProducaoDetalheMae&)>& script) { abreMae(9, 1, script); }

    // The link search's candidates chosen: `escolha` picked and confirmed (0: cancelled).
    void vincula(TF_ProgramacaoOrdemProducaoDetalheMae& f, qint64 escolha, QList<qint64>* oferecidas = nullptr)
    {
        // The candidates are recorded before any choice. When escolha is 0, or the id is not among
        // the candidates, the search is cancelled and nothing should be linked.
        dlg.expectModal([&](QDialog&) {
            if (oferecidas) *oferecidas = ofertas();
            if (escolha && F_PesquisaGlobal5->Query->locate(QStringLiteral("Código"),
                                                            db::Variant(static_cast<long long>(escolha))))
                F_PesquisaGlobal5->B_OK->click();
            else
                F_PesquisaGlobal5->B_Cancela->click();
        });
        // btnAddOPClick opens the search, which the handler above answers.
        f.btnAddOPClick();
    }

    // Values of `campo` per row of `q`, keyed by the texts of `chaves` joined with "|".
    static QMap<QString, double> porChave(db::Query& q, const QStringList& chaves, const QString& campo)
    {
        // Rows sharing a key add up. Two rows keyed "X|KG|..." with 10 and 5 give one entry of 15,
        // so a grid that groups rows matches an SQL list that does not.
        QMap<QString, double> out;
        for (int r = 0; r < q.rowCount(); ++r) {
            db::RowView v(q, r);
            QStringList k;
            for (const QString& c : chaves) k << v.value(c).toString();
            // Each key is the texts of the chosen fields joined with '|'. A null field contributes
            // an empty text, which gives keys like "P|KG||0|1".
            out[k.join(u'|')] += v.value(campo).toDouble();
        }
        return out;
    }
    // The SQL form of the same reduction: column 0 is the key, column 1 the value, summed per key
    // just like the grid side.
    QMap<QString, double> porChave(const QString& sql)
    {
        QMap<QString, double> out;
        const db::Result r = admin().exec(sql);
        for (int i = 0; i < r.rowCount(); ++i) out[r.value(i, 0).toString()] += r.value(i, 1).toDouble();
        return out;
    }

private:
    // Owns the search screen installed in SetUp and destroys it in TearDown.
    std::unique_ptr<TF_PesquisaGlobal5> pesquisa_;
};

// Unlinking the members one by one unlocks the header with the last; linking one back offers the
// free orders of the day, family, company and line and locks it again.
TEST_F(OrdemMaeTest, UnlinkAndLinkMembersLockTheHeader)
{
    // Precondition: mother order 1 starts with its two members, orders 9 and 10.
    ASSERT_EQ(membros(1), 2);
    abreMae1([&](TF_ProgramacaoOrdemProducaoDetalheMae& f) {
        // While members exist, the header's family, date and line are locked.
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Ordem de Produção Mãe"));
        EXPECT_EQ(f.vTipo, QStringLiteral("P"));
        EXPECT_EQ(f.Q_OpRelacionadas->rowCount(), 2);
        EXPECT_FALSE(f.edtFamilia->isEnabled());
        EXPECT_FALSE(f.edtDataProgramacao->isEnabled());
        EXPECT_FALSE(f.edtLinha->isEnabled());

        // No: nothing written.
        dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Deseja excluir o registro selecionado?"), ui::mrNo);
        // The first confirmation is answered No, so the member count must stay at 2.
        f.btnExcluiOP->click();
        EXPECT_EQ(membros(1), 2);

        // Each Yes removes one member: first 1 left, then 0. The family and date open only when
        // the last member is gone.
        for (int restam : {1, 0}) {
            dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Deseja excluir o registro selecionado?"), ui::mrYes);
            f.btnExcluiOP->click();
            EXPECT_EQ(membros(1), restam);
            EXPECT_EQ(f.Q_OpRelacionadas->rowCount(), restam);
            EXPECT_EQ(f.edtFamilia->isEnabled(), restam == 0);
            EXPECT_EQ(f.edtDataProgramacao->isEnabled(), restam == 0);
        }
        // Each unlink commits or rolls back; no transaction may stay open.
        EXPECT_FALSE(db().inTransaction());

        // Nothing left to unlink: no question, nothing written.
        f.btnExcluiOP->click();

        // Both free again: offered; order 9 linked back.
        dlg.expectModal([&](QDialog&) {
            // Both orders are free again and share the mother's day, family, company and line, so
            // both must be offered.
            const QList<qint64> o = ofertas();
            EXPECT_TRUE(o.contains(9) && o.contains(10)) << o.size();
            ASSERT_TRUE(F_PesquisaGlobal5->Query->locate(QStringLiteral("Código"), db::Variant(9)));
            F_PesquisaGlobal5->B_OK->click();
        });
        // Linking order 9 back locks the header again.
        f.btnAddOPClick();
        EXPECT_EQ(membros(1), 1);
        EXPECT_EQ(f.Q_OpRelacionadas->rowCount(), 1);
        EXPECT_FALSE(f.edtFamilia->isEnabled());
        EXPECT_FALSE(db().inTransaction());
    });
}

// Another session put the chosen order into another mother order: nothing written, a clear
// warning; and an unlink of a member another session moved meanwhile is refused.
TEST_F(OrdemMaeTest, LinkAndUnlinkRefusedAfterAnotherSessionsChange)
{
    // Order 10 is freed first so it shows up as a candidate.
    admin().exec(QStringLiteral("update olven_pcp.tabela_pcp set id_tabela_pcp_mae = null where id_tabela_pcp = 10"));
    abreMae1([&](TF_ProgramacaoOrdemProducaoDetalheMae& f) {
        // The other session moves order 10 to mother 2 after the search listed it but before OK.
        // The link therefore acts on a stale candidate.
        dlg.expectModal([&](QDialog&) {
            ASSERT_TRUE(F_PesquisaGlobal5->Query->locate(QStringLiteral("Código"), db::Variant(10)));
            admin().exec(QStringLiteral("update olven_pcp.tabela_pcp set id_tabela_pcp_mae = 2 where id_tabela_pcp = 10"));
            F_PesquisaGlobal5->B_OK->click();
        });
        // Registered before the click so the warning about the stale order is matched when it
        // appears.
        dlg.expectMessage(ui::MsgType::Warning,
                          QStringLiteral("A ordem de produção foi alterada por outro usuário e não foi vinculada. "
                                         "Consulte novamente."));
        f.btnAddOPClick();
        // count reads the single value returned; it must still be 2, the other session's mother,
        // not 1.
        EXPECT_EQ(count(QStringLiteral("select id_tabela_pcp_mae from olven_pcp.tabela_pcp where id_tabela_pcp = 10")), 2);
        // Only order 9 remains under mother 1.
        EXPECT_EQ(membros(1), 1);

        // Order 9 moved by another session before the unlink: the unlink writes nothing.
        admin().exec(QStringLiteral("update olven_pcp.tabela_pcp set id_tabela_pcp_mae = 2 where id_tabela_pcp = 9"));
        // The question is answered Yes; answerNext then takes the next message, the report of the
        // refused unlink.
        dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Deseja excluir o registro selecionado?"), ui::mrYes);
        dlg.answerNext();
        f.btnExcluiOP->click();
        // Order 9 keeps mother 2, set by the other session; the refused unlink did not clear it.
        EXPECT_EQ(count(QStringLiteral("select id_tabela_pcp_mae from olven_pcp.tabela_pcp where id_tabela_pcp = 9")), 2);
        EXPECT_FALSE(db().inTransaction());
    });
}

// A new mother order from the list: the line's defaults; linking asks for the date, then the
// family, writing nothing; the unknown family clears its three fields.
TEST_F(OrdemMaeTest, NewMotherOrderChecksDateAndFamilyBeforeLinking)
{
    // Selecting order 9 gives the list a current line. The new mother order must take that line as
    // its default.
    selecionaOrdem(9);
    const qint64 antes = count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp_mae"));
    const qint64 linha = MainTable->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asInteger();
    // The handler drives the new mother order while btnOPMae shows it modally.
    dlg.expectModal([&](QDialog&) {
        TF_ProgramacaoOrdemProducaoDetalheMae& f = mae();
        ativa(f);
        db::Query* q = f.MainTable;
        EXPECT_EQ(q->state(), db::Query::State::Insert);
        EXPECT_EQ(q->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asInteger(), linha);
        EXPECT_TRUE(f.edtFamilia->isEnabled());
        // With the date cleared, linking stops at the date message first. Once a date is set, it
        // stops at the family message.
        q->fieldByName(QStringLiteral("DATA_PROGRAMACAO")).clear();
        dlg.expectMessage(ui::MsgType::Information, QStringLiteral("É necessário informar a data de programação!"));
        f.btnAddOPClick();
        q->fieldByName(QStringLiteral("DATA_PROGRAMACAO")).setAsDateTime(QDateTime(QDate(2026, 3, 18), QTime(0, 0)));
        dlg.expectMessage(ui::MsgType::Information, QStringLiteral("É necessário informar a Família!"));
        f.btnAddOPClick();
        // Neither refused link attempt inserted a mother order row.
        EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp_mae")), antes);

        // An unknown code with a leftover id: leaving the family field must clear the code, the id
        // and the description together.
        q->fieldByName(QStringLiteral("CODIGO_FAMILIA")).setAsString(QStringLiteral("NAOEXISTE"));
        q->fieldByName(QStringLiteral("ID_FAMILIA")).setValue(db::Variant(1));
        dlg.expectMessage(ui::MsgType::Warning, QStringLiteral("Atenção! Família de rendimento não cadastrada no Sistema!"));
        f.edtFamiliaExit(f.edtFamilia);
        for (const char* c : {"CODIGO_FAMILIA", "ID_FAMILIA", "DESCRICAO_FAMILIA"})
            EXPECT_TRUE(q->fieldByName(QString::fromLatin1(c)).value().isNullOrEmpty()) << c;
        // The No answer to the leave question drops the unsaved insert, which the final count
        // confirms.
        dlg.answerNext(ui::mrNo);
        f.B_Sair->click();
    });
    // btnOPMae opens the editor in insert state, handled by the modal handler above.
    lista->btnOPMae->click();
    dlg.verify();
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp_mae")), antes);
}

// The link search offers exactly the free orders of the mother order's day (any hour), family,
// company and line.
TEST_F(OrdemMaeTest, LinkOffersFreeOrdersOfTheSameDayFamilyCompanyAndLine)
{
    // Each candidate copies mother order 1's company, line and family, dated 6 hours after the
    // mother's date. One column may then be changed. Case 904, one minute before the mother's
    // date, shows the day starts at that date; case 903 shows the next day is excluded.
    const struct {
        int id;
        const char* coluna; // what differs from the mother order, "" for nothing
        const char* valor;
        bool oferecida;
    } casos[] = {
        {901, "", "", true},
        {902, "data_programacao", "m.data_programacao + interval '23 hours 59 minutes'", true},
        {903, "data_programacao", "m.data_programacao + interval '1 day'", false},
        {904, "data_programacao", "m.data_programacao - interval '1 minute'", false},
        {905, "id_familia", "2", false},
        {906, "id_linha_producao", "7", false},
        {907, "codigo_empresa", "2", false},
        {908, "id_tabela_pcp_mae", "2", false},
        {909, "id_familia", "NULL", false},
    };
    for (const auto& c : casos) {
        const QString coluna = QString::fromLatin1(c.coluna);
        // Both %1 take the candidate's id, which also appears in its description, e.g. "CANDIDATA
        // 903".
        admin().exec(QStringLiteral(
                         "INSERT INTO olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, id_familia,"
                         " data_programacao, descricao, situacao, origem, operacao)"
                         " SELECT %1, m.codigo_empresa, m.id_linha_producao, m.id_familia, m.data_programacao + interval '6 hours',"
                         " 'CANDIDATA %1', 'A', 'P', 'P' FROM olven_pcp.tabela_pcp_mae m WHERE m.id_tabela_pcp_mae = 1")
                         .arg(c.id));
        // An empty column leaves candidate 901 matching the mother order in everything.
        if (!coluna.isEmpty())
            admin().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp t SET %1 = %2 FROM olven_pcp.tabela_pcp_mae m"
                                        " WHERE m.id_tabela_pcp_mae = 1 AND t.id_tabela_pcp = %3")
                             .arg(coluna, QString::fromLatin1(c.valor))
                             .arg(c.id));
    }
    abreMae1([&](TF_ProgramacaoOrdemProducaoDetalheMae& f) {
        QList<qint64> o;
        // escolha 0 cancels the search after the offered list has been captured.
        vincula(f, 0, &o);
        for (const auto& c : casos) EXPECT_EQ(o.contains(c.id), c.oferecida) << c.id << " " << c.coluna;
        // Members already linked are never offered.
        EXPECT_FALSE(o.contains(9) || o.contains(10)) << "members are not offered";
        EXPECT_EQ(membros(1), 2) << "a cancelled search links nothing";
    });
}

// The date is sent as a date: a session reading dates month first still finds and links the day's
// orders (the 4th of March is not read as the 3rd of April).
TEST_F(OrdemMaeTest, LinkingDoesNotDependOnTheSessionDateFormat)
{
    // March 4 and April 3 swap day and month. Order 11, free and of family 1, sits on April 3, so
    // it would appear only if the date were read month first.
    admin().execScript(QStringLiteral(R"SQL(
UPDATE olven_pcp.tabela_pcp_mae SET data_programacao = '2026-03-04' WHERE id_tabela_pcp_mae = 1;
UPDATE olven_pcp.tabela_pcp SET data_programacao = '2026-03-04 08:00' WHERE id_tabela_pcp IN (9, 10);
UPDATE olven_pcp.tabela_pcp SET data_programacao = '2026-04-03 08:00', id_familia = 1, id_tabela_pcp_mae = NULL
 WHERE id_tabela_pcp = 11;
UPDATE olven_pcp.tabela_pcp SET id_tabela_pcp_mae = NULL WHERE id_tabela_pcp = 10;
)SQL"));
    abreMae1([&](TF_ProgramacaoOrdemProducaoDetalheMae& f) {
        // Only the editor's own session reads dates month first. It is set after opening, so it
        // affects just the link search.
        db().exec(QStringLiteral("SET DateStyle TO 'SQL, MDY'"));
        QList<qint64> o;
        // Order 10, on March 4, is picked and linked.
        vincula(f, 10, &o);
        EXPECT_TRUE(o.contains(10));
        EXPECT_FALSE(o.contains(11));
        EXPECT_EQ(membros(1), 2);
        EXPECT_EQ(f.Q_OpRelacionadas->rowCount(), 2);
    });
}

// A slaughter line's mother order shows the day's slaughter schedule for its family, with the
// lots' pens, their notes, the rancher and the family's species, and hides the raw materials;
// a deboning line's does the reverse.
TEST_F(OrdemMaeTest, SlaughterLineShowsTheScheduleInsteadOfTheRawMaterials)
{
    // Mother order 1 shows raw materials; the schedule tab is hidden and its query never opened.
    abreMae1([&](TF_ProgramacaoOrdemProducaoDetalheMae& f) {
        EXPECT_TRUE(f.pgItens->isTabVisible(f.pgItens->indexOf(f.tabMateriaPrima)));
        EXPECT_FALSE(f.pgItens->isTabVisible(f.pgItens->indexOf(f.tabEscala)));
        EXPECT_FALSE(f.Q_EscalaAbate->active());
    });
    // Creates mother order 3 from order 24 at the start of that day and links order 24 to it. It
    // also adds a note to a pen of the day's first lot, so the notes column has content.
    admin().execScript(QStringLiteral(R"SQL(
INSERT INTO olven_pcp.tabela_pcp_mae (id_tabela_pcp_mae, codigo_empresa, descricao, id_linha_producao, data_programacao, id_familia)
  SELECT 3, codigo_empresa, 'ABATE', id_linha_producao, date_trunc('day', data_programacao), id_familia
    FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = 24;
UPDATE olven_pcp.tabela_pcp SET id_tabela_pcp_mae = 3 WHERE id_tabela_pcp = 24;
UPDATE olven_pec.lote_abate_curral SET observacao = 'Animais agitados'
 WHERE id_lote_abate = (SELECT min(l.id_lote_abate) FROM olven_pec.lote_abate l, olven_pcp.tabela_pcp t
                         WHERE t.id_tabela_pcp = 24 AND date_trunc('day', l.data_abate) = date_trunc('day', t.data_programacao));
)SQL"));
    abreMae(24, 3, [&](TF_ProgramacaoOrdemProducaoDetalheMae& f) {
        EXPECT_FALSE(f.pgItens->isTabVisible(f.pgItens->indexOf(f.tabMateriaPrima)));
        ASSERT_TRUE(f.pgItens->isTabVisible(f.pgItens->indexOf(f.tabEscala)));
        db::Query& q = *f.Q_EscalaAbate;
        ASSERT_TRUE(q.active());
        // The expected rows come straight from the tables. Pens and species are joined as distinct
        // texts. In "pen: note", a null note makes the whole text null, and max ignores nulls, so
        // the noted pen is the one shown.
        const db::Result esperado = admin().exec(QStringLiteral(
            "SELECT l.numero_lote, string_agg(DISTINCT c.curral, ', '), p.nome, string_agg(DISTINCT e.descricao, ', '),"
            "       max(c.curral || ': ' || c.observacao)"
            "  FROM olven_pec.lote_abate l JOIN olven_pcp.tabela_pcp t ON t.id_tabela_pcp = 24"
            "  JOIN olven_pec.ordem_compra_gado o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado"
            "  JOIN olven_pec.pecuarista p ON p.id_pecuarista = o.id_pecuarista"
            "  JOIN olven_pec.item_ordem_compra_gado i ON i.id_ordem_compra_gado = o.id_ordem_compra_gado"
            "  JOIN olven_pec.especie_gado e ON e.id_especie_gado = i.id_especie_gado"
            "  JOIN olven_pec.lote_abate_curral c ON c.id_lote_abate = l.id_lote_abate"
            " WHERE date_trunc('day', l.data_abate) = date_trunc('day', t.data_programacao)"
            " GROUP BY l.sequencia, l.numero_lote, p.nome ORDER BY l.sequencia, l.numero_lote"));
        // A non-empty expectation keeps the comparison from passing on two empty lists.
        ASSERT_GT(esperado.rowCount(), 0);
        ASSERT_EQ(q.rowCount(), esperado.rowCount());
        for (int r = 0; r < q.rowCount(); ++r) {
            db::RowView v(q, r);
            SCOPED_TRACE(r);
            EXPECT_EQ(v.value(QStringLiteral("NUMERO_LOTE")).toInt(), esperado.value(r, 0).toInt());
            EXPECT_EQ(v.value(QStringLiteral("CURRAIS")).toString(), esperado.value(r, 1).toString());
            EXPECT_EQ(v.value(QStringLiteral("NOME_PECUARISTA")).toString(), esperado.value(r, 2).toString());
            EXPECT_EQ(v.value(QStringLiteral("ESPECIE")).toString(), esperado.value(r, 3).toString());
            EXPECT_EQ(v.value(QStringLiteral("OBSERVACAO_CURRAIS")).toString(), esperado.value(r, 4).toString());
        }
    });
}

// The other tabs add up every member, also one without a family (left out of the members' grid but
// still counted, and still locking the header): items per product, sales order, unit and shifts,
// produced 0 for generic orders and entries or weight otherwise; raw materials apart from leftovers,
// consumed = deboning weighings, with the reception's supplier and rancher; inputs per material.
TEST_F(OrdemMaeTest, TabsAddUpEveryMember)
{
    // Order 10 loses its family. Item 92 becomes unit 'U' and item 103 moves to shift 2. Item 99
    // duplicates item 93 with quantity 5. Items 91 and 92 get three entries each (production 1, 1,
    // 0). Each order gets a leftover raw material, order 91 gets two weighings and order 101 one,
    // and order 101 takes reception 1 with rancher 2.
    admin().execScript(QStringLiteral(R"SQL(
UPDATE olven_pcp.tabela_pcp SET id_familia = NULL WHERE id_tabela_pcp = 10;
UPDATE olven_pcp.item_tabela_pcp SET tipo_unidade_medida = 'U' WHERE id_item_tabela_pcp = 92;
UPDATE olven_pcp.item_tabela_pcp SET turno1 = 0, turno2 = 1 WHERE id_item_tabela_pcp = 103;
-- Order 9 makes item 93's product twice: its inputs still count once.
CREATE TEMP TABLE item_repetido AS SELECT * FROM olven_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 93;
UPDATE item_repetido SET id_item_tabela_pcp = 99, quantidade_produzir = 5;
INSERT INTO olven_pcp.item_tabela_pcp SELECT * FROM item_repetido;
INSERT INTO olven_pcp.lote_entrada (id_tabela_pcp, id_item_tabela_pcp, sequencial_produto, producao, peso)
  SELECT 9, i.id_item_tabela_pcp, i.sequencial_produto, x.producao, x.peso
    FROM olven_pcp.item_tabela_pcp i,
         (VALUES (1, 10.5), (1, 20.25), (0, 99)) x(producao, peso)
   WHERE i.id_item_tabela_pcp IN (91, 92);
INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_procedencia, codigo_empresa, quantidade, data, situacao, usuario,
  id_tabela_pcp, sequencial_produto, sobra, ignora_pesagem_conferencia, ignora_leitura_etiqueta, id_processo, codigo_unidade_medida)
  VALUES (9002, 1, 1, 15, localtimestamp(0), 'P', 'PLANEJADOR', 9, 95, 1, 1, 0, 2, 'KG'),
         (10002, 1, 1, 7, localtimestamp(0), 'P', 'PLANEJADOR', 10, 95, 1, 1, 0, 2, 'KG');
INSERT INTO olven_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, id_tabela_pcp, numero, peso)
  VALUES (90001, 91, 9, 1, 120), (90002, 91, 9, 2, 118), (90003, 101, 10, 1, 121);
UPDATE olven_ven.recepcao_produto SET id_pecuarista = 2 WHERE id_recepcao_produto = 1;
UPDATE olven_pcp.ordem_producao SET id_recepcao_produto = 1 WHERE id_ordem_producao = 101;
)SQL"));
    abreMae1([&](TF_ProgramacaoOrdemProducaoDetalheMae& f) {
        // The member without a family is missing from the member grid, but it still locks the
        // header and is counted in the tabs below.
        EXPECT_EQ(f.Q_OpRelacionadas->rowCount(), 1) << "the member without a family is not listed";
        EXPECT_FALSE(f.edtFamilia->isEnabled()) << "but it is counted";

        // Items, produced quantities by the kind of list row.
        const QStringList chave = {QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("UND"), QStringLiteral("ID_ORDEM_VENDA"),
                                   QStringLiteral("TURNO1"), QStringLiteral("TURNO2")};
        // %1 selects the value column. Unit 'U' maps to CX and any other to KG, and an item
        // without its own sales order takes the order's one, matching the grid's key fields.
        const QString membrosSql = QStringLiteral(
            "SELECT concat(p.codigo_produto, '|', CASE i.tipo_unidade_medida WHEN 'U' THEN 'CX' ELSE 'KG' END, '|',"
            " coalesce(i.id_ordem_venda, t.id_ordem_venda), '|', i.turno1, '|', i.turno2), %1"
            "  FROM olven_pcp.item_tabela_pcp i JOIN olven_pcp.tabela_pcp t ON t.id_tabela_pcp = i.id_tabela_pcp"
            "  JOIN olven_ven.produto p ON p.sequencial_produto = i.sequencial_produto WHERE t.id_tabela_pcp IN (9, 10)");
        EXPECT_EQ(porChave(*f.Q_ItensOP, chave, QStringLiteral("QUANTIDADE_PRODUZIR")),
                  porChave(membrosSql.arg(QStringLiteral("i.quantidade_produzir"))));
        // With arg(0) only the keys matter: the grid has one row per distinct key.
        EXPECT_EQ(f.Q_ItensOP->rowCount(), porChave(membrosSql.arg(0)).size()) << "one row per product, sales order, unit, shifts";
        const QMap<QString, double> produzido = porChave(*f.Q_ItensOP, chave, QStringLiteral("QUANTIDADE_PRODUZIDA"));
        const QString kg = scalar(QStringLiteral("SELECT concat(p.codigo_produto, '|KG||', i.turno1, '|', i.turno2)"
                                                 " FROM olven_pcp.item_tabela_pcp i JOIN olven_ven.produto p"
                                                 " ON p.sequencial_produto = i.sequencial_produto WHERE i.id_item_tabela_pcp = 91"))
                               .toString();
        const QString cx = scalar(QStringLiteral("SELECT concat(p.codigo_produto, '|CX||', i.turno1, '|', i.turno2)"
                                                 " FROM olven_pcp.item_tabela_pcp i JOIN olven_ven.produto p"
                                                 " ON p.sequencial_produto = i.sequencial_produto WHERE i.id_item_tabela_pcp = 92"))
                               .toString();
        // Item 91 is in KG, so its entries' weights are summed: 10.5 + 20.25 = 30.75. The entry
        // with production 0 (99) does not count.
        EXPECT_DOUBLE_EQ(produzido.value(kg), 30.75) << "weight of the production entries";
        // Item 92 is in CX, so production entries are counted instead: 2 of its three.
        EXPECT_DOUBLE_EQ(produzido.value(cx), 2) << "number of production entries";
        // The shifts show as check boxes.
        db::QueryModel* m = f.cxGrid1DBBandedTableView1->model();
        // Each shift column must hold a check state matching the 0/1 value and show no text.
        for (const char* turno : {"TURNO1", "TURNO2", "TURNO3", "TURNO4"}) {
            const int c = m->columnOfField(QString::fromLatin1(turno));
            ASSERT_GE(c, 0) << turno;
            for (int r = 0; r < f.Q_ItensOP->rowCount(); ++r) {
                const bool marcado = db::RowView(*f.Q_ItensOP, r).value(QString::fromLatin1(turno)).toInt() == 1;
                EXPECT_EQ(m->data(m->index(r, c), Qt::CheckStateRole).toInt(), int(marcado ? Qt::Checked : Qt::Unchecked));
                EXPECT_TRUE(m->data(m->index(r, c), Qt::DisplayRole).toString().isEmpty());
            }
        }
        // For a generic order ("G") every produced quantity is 0. The type is then set back to "P"
        // and the grids reloaded for the checks that follow.
        f.vTipo = QStringLiteral("G");
        f.atualizaGrids();
        for (double v : porChave(*f.Q_ItensOP, chave, QStringLiteral("QUANTIDADE_PRODUZIDA"))) EXPECT_EQ(v, 0);
        f.vTipo = QStringLiteral("P");
        f.atualizaGrids();

        // Raw materials apart from leftovers, with weighings and the reception's names.
        const QStringList chaveMp = {QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("ID_RECEPCAO_PRODUTO")};
        // Production orders with sobra 0, or null through coalesce, go to raw materials; those
        // with sobra 1 go to leftovers. The leftovers 9002 and 10002 must show only in the second
        // grid.
        for (auto [q, sobra] : {std::pair{f.Q_MateriaPrima, 0}, std::pair{f.Q_Sobras, 1}}) {
            SCOPED_TRACE(sobra);
            EXPECT_EQ(porChave(*q, chaveMp, QStringLiteral("QUANTIDADE")),
                      porChave(QStringLiteral("SELECT concat(p.codigo_produto, '|', o.id_recepcao_produto), o.quantidade"
                                              "  FROM olven_pcp.ordem_producao o JOIN olven_ven.produto p"
                                              "    ON p.sequencial_produto = o.sequencial_produto"
                                              " WHERE o.id_tabela_pcp IN (9, 10) AND coalesce(o.sobra, 0) = %1")
                                   .arg(sobra)));
        }
        // Consumption is the number of deboning weighings per production order: 2 for order 91 and
        // 1 for order 101. Rows sharing a product and reception add up.
        EXPECT_EQ(porChave(*f.Q_MateriaPrima, chaveMp, QStringLiteral("QUANTIDADE_CONSUMIDA")),
                  porChave(QStringLiteral("SELECT concat(p.codigo_produto, '|', o.id_recepcao_produto), count(d.*)"
                                          "  FROM olven_pcp.ordem_producao o JOIN olven_ven.produto p"
                                          "    ON p.sequencial_produto = o.sequencial_produto"
                                          "  LEFT JOIN olven_pec.pesagem_desossa d ON d.id_ordem_producao = o.id_ordem_producao"
                                          " WHERE o.id_tabela_pcp IN (9, 10) AND coalesce(o.sobra, 0) = 0 GROUP BY o.id_ordem_producao, 1")));
        // Only order 101 carries reception 1, so its row must show that reception's supplier and
        // the rancher set above.
        const int recebida = f.Q_MateriaPrima->findRow(QStringLiteral("ID_RECEPCAO_PRODUTO"), {db::Variant(1)});
        ASSERT_GE(recebida, 0);
        db::RowView v(*f.Q_MateriaPrima, recebida);
        EXPECT_EQ(v.value(QStringLiteral("NOME_FORNECEDOR")).toString(),
                  scalar(QStringLiteral("SELECT e.nome FROM olven_ven.recepcao_produto r JOIN olven_ven.entidade e"
                                        " ON e.id_entidade = r.id_entidade WHERE r.id_recepcao_produto = 1")).toString());
        EXPECT_EQ(v.value(QStringLiteral("PECUARISTA")).toString(), QStringLiteral("MARIA APARECIDA SOUZA"));

        // Inputs per product and material.
        EXPECT_EQ(porChave(*f.Q_Insumos, {QStringLiteral("MATERIAL")}, QStringLiteral("CONSUMO_PREVISTO")),
                  porChave(QStringLiteral("SELECT concat(m.codigo_material, ' - ', m.nome), n.consumo_previsto"
                                          "  FROM olven_pcp.item_tabela_pcp_insumo n JOIN olven_mat.material m"
                                          "    ON m.codigo_material = n.codigo_material WHERE n.id_tabela_pcp IN (9, 10)")));
        // A non-empty inputs grid keeps the comparison above from passing on two empty maps.
        EXPECT_GT(f.Q_Insumos->rowCount(), 0);

        // The inputs grid: a group per process, in it a group per product, the materials below;
        // neither process nor product is a column of its own.
        ui::GridView* g = f.cxGridDBTableView1;
        // Process and product are the grouping columns and are hidden as plain columns.
        db::QueryModel* mi = g->model();
        const int processo = mi->columnOfField(QStringLiteral("PROCESSO"));
        const int produto = mi->columnOfField(QStringLiteral("PRODUTO"));
        EXPECT_EQ(g->groupColumns(), (QList<int>{processo, produto}));
        EXPECT_FALSE(mi->column(processo).visible);
        EXPECT_FALSE(mi->column(produto).visible);
        ui::GroupProxyModel* grupos = g->groupModel();
        int linhas = 0, produtos = 0;
        // Walks process groups, then product groups inside them, then the data rows under each
        // product. Every data row must carry the texts of both groups above it.
        for (int i = 0; i < grupos->groupCount(); ++i) {
            const QModelIndex p = grupos->groupIndex(i);
            for (int j = 0; j < grupos->rowCount(p); ++j) {
                const QModelIndex pr = grupos->index(j, 0, p);
                ASSERT_TRUE(grupos->isGroupIndex(pr)) << grupos->groupText(i).toStdString();
                ++produtos;
                for (int r : grupos->rowsUnder(pr)) {
                    db::RowView insumo(*f.Q_Insumos, r);
                    EXPECT_EQ(grupos->groupText(i),
                              QStringLiteral("Processo : ") + insumo.value(QStringLiteral("PROCESSO")).toString());
                    EXPECT_EQ(grupos->data(pr).toString(),
                              QStringLiteral("Produto : ") + insumo.value(QStringLiteral("PRODUTO")).toString());
                    ++linhas;
                }
            }
        }
        // Every input row is reached exactly once through the groups.
        EXPECT_EQ(linhas, f.Q_Insumos->rowCount()) << "every input under its process and product";
        // Product groups must outnumber process groups, so at least one process holds several
        // products.
        EXPECT_GT(produtos, grupos->groupCount()) << "a process holds more than one product";
    });
}

// The captions of the tabs' grids and bands follow the language.
TEST_F(OrdemMaeTest, GridCaptionsFollowTheLanguage)
{
    // Restores Portuguese when the test leaves, including after a failed ASSERT, so later tests
    // see the default language.
    struct Volta {
        ~Volta() { ui::LanguageDispatcher::global().setActiveLanguage(ui::Portuguese); }
    } volta;
    abreMae1([&](TF_ProgramacaoOrdemProducaoDetalheMae& f) {
        const auto titulo = [](ui::GridView* g, const char* campo) {
            db::QueryModel* m = g->model();
            return m->headerData(m->columnOfField(QString::fromLatin1(campo)), Qt::Horizontal, Qt::DisplayRole).toString();
        };
        const struct {
            ui::GridView* grade;
            const char* campo;
            const char* textos[3];
        } casos[] = {
            {f.grdOP, "DATA_PROGRAMACAO", {"Programação", "Programación", "Schedule"}},
            {f.grdMateriaPrima, "QUANTIDADE_CONSUMIDA", {"Qtde Consumida", "Cant. Consumida", "Consumed Qty"}},
            {f.grdSobras, "PECUARISTA", {"Pecuarista", "Ganadero", "Rancher"}},
            {f.cxGrid1DBBandedTableView1, "QUANTIDADE_PRODUZIDA", {"Qtde Produzida", "Cant. Producida", "Produced Qty"}},
            {f.cxGridDBTableView1, "CONSUMO_TEORICO", {"Consumo Teórico", "Consumo Teórico", "Theoretical Consumption"}},
            {f.grdEscala, "PREVISAO_INICIO", {"Previsão Início", "Previsión Inicio", "Expected Start"}},
        };
        // The table's texts are in the order Portuguese, Spanish, English and are read at lingua -
        // 1, so Portuguese is 1 and English is 3.
        for (int lingua : {ui::English, ui::Spanish, ui::Portuguese}) {
            ui::LanguageDispatcher::global().setActiveLanguage(lingua);
            for (const auto& c : casos)
                EXPECT_EQ(titulo(c.grade, c.campo), QString::fromUtf8(c.textos[lingua - 1])) << c.campo << " " << lingua;
            // The banded items grid has four bands; the fourth, over the shifts, reads "Shift" in
            // English and "Turno" otherwise.
            const auto& bandas = f.cxGrid1DBBandedTableView1->header()->bands();
            ASSERT_EQ(bandas.size(), 4u);
            EXPECT_EQ(bandas[3].caption, QString::fromUtf8(lingua == ui::English ? "Shift" : "Turno")) << lingua;
        }
    });
}

// The family search lists the families of the line's process type for deboning and slaughter
// lines, every family for the others.
TEST_F(OrdemMaeTest, FamilySearchFollowsTheLineType)
{
    // Order 9 with mother 1 expects only families with process type 'D'; order 56 with mother 2
    // expects every family (the filter "true").
    const struct {
        qint64 ordem, mae;
        const char* filtro;
    } casos[] = {{9, 1, "tipo_processo = 'D'"}, {56, 2, "true"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.filtro);
        QList<qint64> esperadas;
        // The filter text is pasted into the WHERE clause as is.
        const db::Result r = admin().exec(
            QStringLiteral("SELECT id_familia FROM olven_pcp.familia WHERE %1").arg(QString::fromLatin1(c.filtro)));
        for (int i = 0; i < r.rowCount(); ++i) esperadas << r.value(i, 0).toInt();
        abreMae(c.ordem, c.mae, [&](TF_ProgramacaoOrdemProducaoDetalheMae& f) {
            QStringList codigos;
            dlg.expectModal([&](QDialog&) {
                db::Query& q = *F_PesquisaGlobal5->Query;
                for (int i = 0; i < q.rowCount(); ++i) codigos << db::RowView(q, i).value(QStringLiteral("Código")).toString();
                F_PesquisaGlobal5->B_Cancela->click();
            });
            // The family search is opened, its codes collected and the search cancelled; the codes
            // are then turned back into ids for comparison.
            f.b_familiaClick();
            QList<qint64> ids;
            for (const QString& cod : codigos)
                ids << scalar(QStringLiteral("SELECT id_familia FROM olven_pcp.familia WHERE codigo_familia = '%1'").arg(cod)).toInt();
            std::sort(ids.begin(), ids.end());
            std::sort(esperadas.begin(), esperadas.end());
            EXPECT_EQ(ids, esperadas);
        });
    }
}

// A new mother order on a day the line has no order yet: the line selector gives its line,
// company and process type, and it saves.
TEST_F(OrdemMaeTest, NewMotherOrderOnAnEmptyList)
{
    abreLinha(3, QDate(2031, 6, 2));
    ASSERT_TRUE(MainTable->isEmpty());
    const qint64 antes = count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp_mae"));
    dlg.expectModal([&](QDialog&) {
        TF_ProgramacaoOrdemProducaoDetalheMae& f = mae();
        ativa(f);
        db::Query* q = f.MainTable;
        EXPECT_EQ(q->state(), db::Query::State::Insert);
        EXPECT_EQ(q->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asInteger(), 3);
        EXPECT_EQ(q->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 1);
        EXPECT_EQ(q->fieldByName(QStringLiteral("TIPO_PROCESSO")).asString(), QStringLiteral("T"));
        EXPECT_TRUE(f.pgItens->isTabVisible(f.pgItens->indexOf(f.tabMateriaPrima)));
        q->fieldByName(QStringLiteral("DESCRICAO")).setAsString(QStringLiteral("QUARTEIO DA SEMANA"));
        // Saving with only a description added must insert the mother order.
        f.B_Grava->click();
    });
    lista->btnOPMae->click();
    dlg.verify();
    // Exactly one row was added, carrying the line, company and description.
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp_mae")), antes + 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from olven_pcp.tabela_pcp_mae where id_linha_producao = 3"
                                   " and codigo_empresa = 1 and descricao = 'QUARTEIO DA SEMANA'")),
              1);
}

// Every statement of a link refused in turn: a refusal up to the link's commit leaves the order
// free, rolls back and tells the user; only a re-read after the commit finds it linked.
TEST_F(OrdemMaeTest, RefusedLinkStatementsWriteNothing)
{
    // Order 10 is freed so every run links the same candidate.
    admin().exec(QStringLiteral("update olven_pcp.tabela_pcp set id_tabela_pcp_mae = null where id_tabela_pcp = 10"));
    // Only the mother order table is snapshotted; it must stay unchanged through every refused
    // run.
    const QStringList tabelas = {QStringLiteral("olven_pcp.tabela_pcp_mae")};
    const QString vinculada =
        QStringLiteral("select count(*) from olven_pcp.tabela_pcp where id_tabela_pcp = 10 and id_tabela_pcp_mae = 1");
    abreMae1([&](TF_ProgramacaoOrdemProducaoDetalheMae& f) {
        const QStringList antes = test::snapshot(admin(), tabelas);
        // Every message is answered OK. Every modal is the search, which picks order 10, or
        // cancels when 10 is not listed.
        dlg.setFallback([](const test::ShownMessage&) { return int(ui::mrOk); },
                        [&](QDialog&) {
                            if (F_PesquisaGlobal5->Query->locate(QStringLiteral("Código"), db::Variant(10)))
                                F_PesquisaGlobal5->B_OK->click();
                            else
                                F_PesquisaGlobal5->B_Cancela->click();
                        });
        // Repeats the link click, each time refusing one of its statements in turn. The first
        // callback inspects each refused run; the second frees order 10 again before the next one.
        const test::FaultWalk walk = test::forEachFailingStatement(
            *DataModule_Library->Database1, dlg, [&] { f.btnAddOP->click(); },
            [&](const test::FailedRun& run) {
                // A refused update of the mother id, or a refused commit, must leave order 10
                // unlinked.
                const QString sql = run.sql.simplified().toUpper();
                const bool ligada = count(vinculada) == 1;
                if (sql.contains(QStringLiteral("SET ID_TABELA_PCP_MAE")) || sql.startsWith(QStringLiteral("COMMIT"))) {
                    EXPECT_FALSE(ligada) << run;
                }
                // If order 10 is already linked, the refused statement must be a read after the
                // commit, and not the candidate search, whose SQL names the column "Código".
                if (ligada) {
                    const bool leitura = sql.startsWith(QStringLiteral("SELECT")) || sql.startsWith(QStringLiteral("WITH"));
                    EXPECT_TRUE(leitura && !sql.contains(QStringLiteral("CÓDIGO"))) << run;
                }
                // No refused run may change the mother order table.
                EXPECT_EQ(test::changes(antes, test::snapshot(admin(), tabelas)), QStringList()) << run;
            },
            [&] {
                admin().exec(QStringLiteral("update olven_pcp.tabela_pcp set id_tabela_pcp_mae = null where id_tabela_pcp = 10"));
            },
            {}, true);
        dlg.setFallback({});
        // More than two statements were refused across the walk, and afterwards order 10 ends
        // linked with no transaction open.
        EXPECT_GT(walk.interrupted, 2);
        EXPECT_EQ(count(vinculada), 1);
        EXPECT_FALSE(db().inTransaction());
    });
}

} // namespace pcp::test
