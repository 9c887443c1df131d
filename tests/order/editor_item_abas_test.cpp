// The item editor's label, date, storage, pallet, process, destination and technical-sheet work,
// driven from the items tab on the demo plant: the layout and language exits, the registration
// locks of the labels, validity and traceability, the slaughter date of the order's raw
// material, the pallet quantity, chamber and address, the process check, the destination lists
// and the technical-sheet tree.
#include "order/editor_item_fixture.h"

#include "dialogs/TItemFichaTecnica.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "host/module.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTreeWidget>

using namespace pcp;
using test::EditorItemTest;

namespace {

// Fixture for the item-tab tests. Its helpers pass order 10, item 102 to the fixture's modifica,
// read item dates and build expected traceability codes, so each test only states the database
// setup and the script run inside the open editor.
class EditorItemAbasTest : public EditorItemTest {
protected:
    // Item 102 of order 10 (product 6002), opened for change.
    void item102(const std::function<void(TF_ProgramacaoOrdemProducaoDetalheItem&)>& script) { modifica(10, 102, script); }
    // Gives the field as a QDate, so a test can shift it with addDays and write it back as a
    // QDateTime with QTime(), as the validity and traceability tests do.
    QDate data(const char* campo) { return item(campo).value().toDate(); }
    // The order's raw material without slaughter dates: the item's slaughter date and code open.
    void semDatasDeAbate()
    {
        // Clears the slaughter date on every raw-material row of order 10, not just one. It must
        // run before item102 opens the editor: TypedTraceabilityCodeAsksFirst then finds DBEdit18
        // and the slaughter-date edit enabled, while ValidityAndTraceabilityByBaseDate, without
        // this call, finds DBEdit18 locked.
        admin().exec(QStringLiteral("UPDATE olven_pcp.ordem_producao SET data_abate = NULL WHERE id_tabela_pcp = 10"));
    }
    // Expected traceability code: the literal prefix, the slaughter date as six digits (day,
    // month, two-digit year), then the lot part. TypedTraceabilityCodeAsksFirst passes "07ØØ" when
    // the order's first slaughter lot is number 7; the other tests use the default.
    static QString codigo(const QDate& abate, const QString& lote = QStringLiteral("ØØØØ"))
    {
        return QStringLiteral("1234") + abate.toString(QStringLiteral("ddMMyy")) + lote;
    }
};

} // namespace

// The six layout exits: kind A reports an inactive layout and keeps it (the head labels' lookup
// finds active layouts only); kind B refuses and clears an unknown one and takes an inactive one.
TEST_F(EditorItemAbasTest, LayoutExits)
{
    // One row per layout exit. The edit is a pointer to member because the dialog only exists
    // inside the script, where d.*c.edit resolves it.
    struct Caso {
        const char* nome;
        ui::DBEdit* TF_ProgramacaoOrdemProducaoDetalheItem::*edit;
        const char* campo;
        const char* descricao;
        int id;
        const char* mensagem;      // empty: none
        // Read only when mensagem is not empty, so rows without a message carry Error just to fill
        // the slot.
        ui::MsgType tipo;
        bool aceito;               // the value stays
        // Description expected right after the exit. An empty string is compared as is, so it
        // covers both a cleared description and one left blank.
        const char* descricaoFinal;
    };
    using D = TF_ProgramacaoOrdemProducaoDetalheItem;
    // Rows for the same field sit next to each other. Each iteration ends by emptying the edit, so
    // no case depends on the id the previous one left.
    const Caso casos[] = {
        {"standard, inactive", &D::DBEdit3, "ID_LAYOUT_EXP", "DESCRICAO_LAYOUT", 5,
         "O Layout (5) encontra-se inativo! Por favor, verifique! ", ui::MsgType::Error, true, ""},
        {"standard, active", &D::DBEdit3, "ID_LAYOUT_EXP", "DESCRICAO_LAYOUT", 4, "", ui::MsgType::Error, true,
         "TESTEIRA EXPORTAÇÃO UE"},
        {"secondary, inactive", &D::edtLayoutEtiquetaSecundaria, "ID_LAYOUT_EXP_SECUNDARIO", "DESCRICAO_LAYOUT_SECUNDARIO",
         5, "O Layout (5) encontra-se inativo! Por favor, verifique! ", ui::MsgType::Error, true, ""},
        {"reprocessing, inactive", &D::DBEdit19, "ID_LAYOUT_EXP_REPROCESSO", "DESCRICAO_LAYOUT_REPROCESSO", 5,
         "O Layout (5) encontra-se inativo! Por favor, verifique! ", ui::MsgType::Error, true,
         "TESTEIRA ANTIGA (DESATIVADA)"},
        {"pallet, inactive", &D::edtLayoutEtiquetaPallet, "ID_LAYOUT_ETIQUETA_PALLET", "DESCRICAO_LAYOUT_PALLET", 5,
         "O Layout Etiqueta Pallet (5) encontra-se inativo! Por favor, verifique! ", ui::MsgType::Error, true,
         "TESTEIRA ANTIGA (DESATIVADA)"},
        {"internal, unknown", &D::edtLayoutEtiquetaInterna, "ID_LAYOUT_ETQ_INTERNA", "DESCRICAO_LAYOUT_ETQ_INTERNA", 99,
         "Layout de etiqueta Inválido!", ui::MsgType::Warning, false, ""},
        {"internal, inactive", &D::edtLayoutEtiquetaInterna, "ID_LAYOUT_ETQ_INTERNA", "DESCRICAO_LAYOUT_ETQ_INTERNA", 5,
         "", ui::MsgType::Error, true, "TESTEIRA ANTIGA (DESATIVADA)"},
        {"internal secondary, unknown", &D::EdtLayoutEtiquetaInternaSecundaria, "ID_LAYOUT_ETQ_INTERNA_SEC",
         "DESCRICAO_LAYOUT_ETQ_INTERNA_SEC", 99, "Layout de etiqueta Inválido!", ui::MsgType::Warning, false, ""},
    };
    item102([&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        // The labels tab is made current so its edits are visible and can hold the focus the loop
        // checks.
        d.PgControlDetalhes->setCurrentWidget(d.tabEtiquetas);
        // Shown directly so the reprocessing edit DBEdit19 can be typed into and focused like the
        // others, whatever the editor decided at opening.
        d.pnlEtiquetaReprocesso->setVisible(true);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            ui::DBEdit* edit = d.*c.edit;
            // Enabled directly so the exit runs even where the registration lock (see
            // RegistrationLocksEqualLabelValues) would have disabled the edit.
            edit->setEnabled(true);
            // The message comes up during the exit, so the expectation must be registered before
            // typing.
            if (*c.mensagem) dlg.expectMessage(c.tipo, QString::fromUtf8(c.mensagem));
            // Types the id and leaves for DBEdit12. When no message comes up, the focus ends on
            // DBEdit12, as ChamberAndAddress checks.
            digita(edit, QString::number(c.id), d.DBEdit12);
            // Checks the expected message was shown before looking at the fields, so a missing
            // message fails in this case's trace.
            dlg.verify();
            // aceito picks the check: the typed id kept, or the field emptied by a refusal.
            if (c.aceito) EXPECT_EQ(item(c.campo).asInteger(), c.id);
            else EXPECT_TRUE(item(c.campo).isNull());
            EXPECT_EQ(item(c.descricao).asString(), QString::fromUtf8(c.descricaoFinal));
            // Reported or refused, the focus is back on the edit.
            if (*c.mensagem) {
                // Checked only where a message came up; otherwise the focus has already moved to
                // DBEdit12.
                EXPECT_EQ(d.focusWidget(), edit);
            }
            // Emptying the id ends every case, which is also what keeps the next case independent.
            digita(edit, QString(), d.DBEdit12);
            EXPECT_TRUE(item(c.descricao).isNull()) << "an empty id clears the description";
        }
    });
}

// The language must be one of the product's; another is refused and cleared.
TEST_F(EditorItemAbasTest, LanguageExit)
{
    item102([&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        d.PgControlDetalhes->setCurrentWidget(d.tabEtiquetas);
        // Enabled directly because the registration may lock the language edit at opening.
        d.DBEdit2->setEnabled(true);
        dlg.expectMessage(ui::MsgType::Warning,
                          QStringLiteral("Idioma não cadastrado para este Produto! Verifique o Cadastro de Produtos."));
        // Language 4 is not one of product 6002's. The field and its description are emptied and
        // the focus returns to the edit.
        digita(d.DBEdit2, QStringLiteral("4"), d.DBEdit12);
        EXPECT_TRUE(item("ID_IDIOMA").isNull());
        EXPECT_TRUE(item("DESCRICAO_IDIOMA").isNull());
        EXPECT_EQ(d.focusWidget(), d.DBEdit2);
        // Language 1 belongs to the product, so the exit fills its description.
        digita(d.DBEdit2, QStringLiteral("1"), d.DBEdit12);
        EXPECT_EQ(item("DESCRICAO_IDIOMA").asString(), QStringLiteral("PORTUGUÊS"));
        // The search offers the product's languages; without a product it sends the user there.
        dlg.expectModal([&](QDialog&) {
            TF_PesquisaGlobal5& s = *F_PesquisaGlobal5;
            EXPECT_EQ(s.Query->rowCount(), 1);
            s.B_OK->click();
        });
        d.b_idioma->click();
        EXPECT_EQ(item("ID_IDIOMA").asInteger(), 1);
        // Emptying the product makes the same button warn instead of searching, and moves the
        // focus to DBEdit4.
        item("SEQUENCIAL_PRODUTO").clear();
        dlg.expectMessage(ui::MsgType::Warning, QStringLiteral("É Necessário Informar o Produto!"));
        d.b_idioma->click();
        EXPECT_EQ(d.focusWidget(), d.DBEdit4);
    });
}

// With the registration in charge, each label value equal to the product's is locked; another
// value, or none, stays open; the pallet layout locks only on a positive equal value.
TEST_F(EditorItemAbasTest, RegistrationLocksEqualLabelValues)
{
    // Turns the registration on for every config row. It must happen before the editor opens,
    // since the locks are checked right after opening.
    admin().exec(QStringLiteral("UPDATE olven.config_olven SET ativa_cad_produto_suprimento = 1"));
    // Pallet layout 3 on the item is expected to equal the product's, so it is locked and
    // described as ETIQUETA PALLET. Secondary layout 4 stays open.
    admin().exec(QStringLiteral("UPDATE olven_pcp.item_tabela_pcp SET id_layout_etiqueta_pallet = 3, "
                                "id_layout_exp_secundario = 4 WHERE id_item_tabela_pcp = 102"));
    item102([&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        struct Caso {
            QWidget* edit;
            QWidget* botao;
            bool bloqueado;
        };
        // Each edit is paired with its search button, and both must follow the same lock.
        const Caso casos[] = {{d.DBEdit2, d.b_idioma, true},
                              {d.DBEdit3, d.b_layoutP, true},
                              {d.edtLayoutEtiquetaSecundaria, d.btnLayoutEtiquetaSecundaria, false},
                              {d.edtLayoutEtiquetaInterna, d.btnLayoutEtiquetaInterna, false},
                              {d.EdtLayoutEtiquetaInternaSecundaria, d.BtnEtiquetaInternaSecundaria, false},
                              {d.edtLayoutEtiquetaPallet, d.btnLayoutEtiquetaPallet, true}};
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.edit->objectName().toStdString());
            EXPECT_EQ(c.edit->isEnabled(), !c.bloqueado);
            EXPECT_EQ(c.botao->isEnabled(), !c.bloqueado);
        }
        EXPECT_EQ(item("DESCRICAO_LAYOUT_PALLET").asString(), QStringLiteral("ETIQUETA PALLET"));
        // A value that differs from the registration's opens its field again.
        item("ID_LAYOUT_EXP").setValue(4);
        d.AplicaLayoutsProduto();
        EXPECT_TRUE(d.DBEdit3->isEnabled());
        EXPECT_EQ(item("DESCRICAO_LAYOUT").asString(), QStringLiteral("TESTEIRA EXPORTAÇÃO UE"));
    });
}

// Validity counted from slaughter: the label-date exit changes nothing. Counted from the label
// date: the slaughter-date exit still recomputes the traceability code (silently: the order's
// raw-material dates lock it).
TEST_F(EditorItemAbasTest, ValidityAndTraceabilityByBaseDate)
{
    // Calculation base 'A' on product 2: in the first editor the validity follows DATA_ABATE. The
    // second editor, after the switch to 'E', follows DATA_ETIQUETA.
    admin().exec(QStringLiteral("UPDATE olven_ven.produto SET calcula_validade_sobre = 'A' WHERE sequencial_produto = 2"));
    item102([&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        // The editor copies the product's base into the item. The rest of this block is
        // meaningless if it did not.
        ASSERT_EQ(item("CALCULA_VALIDADE_SOBRE").asString(), QStringLiteral("A"));
        // 45 is the item's validity days at opening, counted here from the slaughter date.
        const QString validade = data("DATA_ABATE").addDays(45).toString(QStringLiteral("dd/MM/yyyy"));
        EXPECT_EQ(d.lbDataValidade->text(), validade);
        EXPECT_TRUE(d.lbNomeDataValidade->isVisibleTo(&d));
        item("DATA_ETIQUETA").setValue(QDateTime(data("DATA_ETIQUETA").addDays(10), QTime()));
        // Called directly instead of typing, so only the exit handler's work is checked.
        d.AdrockDBDateTimeEdit3Exit();
        EXPECT_EQ(d.lbDataValidade->text(), validade) << "the label date does not count";
        // Moving slaughter 2 days earlier moves the validity 2 days earlier too, showing the
        // slaughter date drives it.
        item("DATA_ABATE").setValue(QDateTime(data("DATA_ABATE").addDays(-2), QTime()));
        d.AdrockDBDateTimeEdit4Exit();
        EXPECT_EQ(d.lbDataValidade->text(), data("DATA_ABATE").addDays(45).toString(QStringLiteral("dd/MM/yyyy")));
        // New days recompute the date.
        item("DIAS_VALIDADE").setValue(10);
        d.spnDiasValidadeExit();
        EXPECT_EQ(d.lbDataValidade->text(), data("DATA_ABATE").addDays(10).toString(QStringLiteral("dd/MM/yyyy")));
    });
    // The editor is opened again so it reads the new base 'E' from the product.
    admin().exec(QStringLiteral("UPDATE olven_ven.produto SET calcula_validade_sobre = 'E' WHERE sequencial_produto = 2"));
    item102([&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        // DBEdit18 is locked because order 10's raw material still has slaughter dates. The code
        // below is therefore replaced without a question.
        EXPECT_FALSE(d.DBEdit18->isEnabled()) << "the order's raw material has slaughter dates";
        const QString validade = data("DATA_ETIQUETA").addDays(45).toString(QStringLiteral("dd/MM/yyyy"));
        EXPECT_EQ(d.lbDataValidade->text(), validade);
        // Slaughter 3 days earlier: the code takes the new date, while the validity stays at label
        // date + 45.
        const QDate abate = data("DATA_ABATE").addDays(-3);
        item("DATA_ABATE").setValue(QDateTime(abate, QTime()));
        d.AdrockDBDateTimeEdit4Exit();
        EXPECT_EQ(item("RASTREABILIDADE").asString(), codigo(abate));
        EXPECT_EQ(d.lbDataValidade->text(), validade) << "the slaughter date does not count";
        // Without days the validity is hidden.
        item("DIAS_VALIDADE").clear();
        d.AdrockDBDateTimeEdit3Exit();
        EXPECT_FALSE(d.lbNomeDataValidade->isVisibleTo(&d));
        EXPECT_FALSE(d.spnDiasValidade->isVisibleTo(&d));
        EXPECT_TRUE(d.lbDataValidade->text().isEmpty());
    });
}

// Unticking "Imprime Rastreabilidade" clears date and code; ticking it brings back the earliest
// slaughter date of the order's raw material (rows without a date left out) and its code.
TEST_F(EditorItemAbasTest, PrintTraceabilityTick)
{
    // Copies the raw-material row of order 101 twice. Row 9101 is 4 days earlier and row 9102 has
    // no date. The generate_series join gives each copy lot rows of its own, with ids id*10+n (lot
    // 5 becomes 51 for 9101 and 52 for 9102) and orders 9100+n.
    admin().execScript(QStringLiteral(
        "CREATE TEMP TABLE mp AS SELECT * FROM olven_pcp.ordem_producao WHERE id_ordem_producao = 101;"
        "UPDATE mp SET id_ordem_producao = 9101, data_abate = data_abate - interval '4 days';"
        "INSERT INTO olven_pcp.ordem_producao SELECT * FROM mp;"
        "UPDATE mp SET id_ordem_producao = 9102, data_abate = NULL;"
        "INSERT INTO olven_pcp.ordem_producao SELECT * FROM mp; DROP TABLE mp;"
        "INSERT INTO olven_pcp.ordem_producao_lote (id_ordem_producao_lote, id_ordem_producao, id_linha_producao_abate, "
        "id_lote_abate) SELECT id_ordem_producao_lote * 10 + n, 9100 + n, id_linha_producao_abate, id_lote_abate "
        "FROM olven_pcp.ordem_producao_lote CROSS JOIN generate_series(1, 2) n WHERE id_ordem_producao = 101;"));
    // Expected earliest date: 9101's, 4 days before the original row's.
    const QDate primeira = scalar(QStringLiteral("SELECT data_abate FROM olven_pcp.ordem_producao "
                                                 "WHERE id_ordem_producao = 9101")).toDate();
    item102([&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        // Two rows and two different dates: 9102's null date is left out of the count.
        EXPECT_EQ(d.Q_DataAbateLote->rowCount(), 2);
        EXPECT_EQ(d.Q_DataAbateLote->fieldByName(QStringLiteral("QUANTIDADE_DATAS_DIFERENTES")).asInteger(), 2);
        EXPECT_EQ(data("DATA_ABATE"), primeira) << "the opening takes the earliest date";
        EXPECT_EQ(item("RASTREABILIDADE").asString(), codigo(primeira));
        // The print-traceability tick is on the details tab.
        d.PgControlDetalhes->setCurrentWidget(d.tabDetalhes);
        ASSERT_TRUE(d.cbIMPRIME_RASTREABILIDADE->isChecked());
        // Unticking sets the flag to 0 and empties both the slaughter date and the code.
        d.cbIMPRIME_RASTREABILIDADE->click();
        EXPECT_EQ(item("IMPRIME_RASTREABILIDADE").asInteger(), 0);
        EXPECT_TRUE(item("DATA_ABATE").isNull());
        EXPECT_TRUE(item("RASTREABILIDADE").isNull());
        // Ticking again reads the earliest date back and rebuilds the code, with no question
        // because the code is locked.
        d.cbIMPRIME_RASTREABILIDADE->click();
        EXPECT_EQ(item("IMPRIME_RASTREABILIDADE").asInteger(), 1);
        EXPECT_EQ(data("DATA_ABATE"), primeira);
        EXPECT_EQ(item("RASTREABILIDADE").asString(), codigo(primeira)) << "replaced silently: the code is locked";
    });
}

// A code typed by hand is replaced only after Yes; the order's first slaughter lot enters it in
// two digits.
TEST_F(EditorItemAbasTest, TypedTraceabilityCodeAsksFirst)
{
    // With no slaughter dates on the order, both the code and the date are open. A hand-typed code
    // then triggers the question.
    semDatasDeAbate();
    // Lot 1 gets number 7 and becomes order 10's lot, so the code's lot part starts with 07.
    admin().exec(QStringLiteral("UPDATE olven_pec.lote_abate SET numero_lote = 7 WHERE id_lote_abate = 1"));
    admin().exec(QStringLiteral("UPDATE olven_pcp.ordem_producao SET id_lote_abate = 1 WHERE id_tabela_pcp = 10"));
    item102([&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        EXPECT_TRUE(d.DBEdit18->isEnabled());
        EXPECT_TRUE(d.AdrockDBDateTimeEdit4->isEnabled());
        // Stands for a code typed by the user, which the exit must not overwrite silently.
        item("RASTREABILIDADE").setValue(QStringLiteral("MANUAL"));
        const QDate abate = data("DATA_ABATE").addDays(-1);
        item("DATA_ABATE").setValue(QDateTime(abate, QTime()));
        const QString pergunta = QStringLiteral("Deseja atualizar o campo Rastreabilidade?");
        // No keeps MANUAL. The same exit is then run again with Yes.
        dlg.expectMessage(ui::MsgType::Confirmation, pergunta, ui::mrNo);
        d.AdrockDBDateTimeEdit4Exit();
        EXPECT_EQ(item("RASTREABILIDADE").asString(), QStringLiteral("MANUAL"));
        dlg.expectMessage(ui::MsgType::Confirmation, pergunta, ui::mrYes);
        d.AdrockDBDateTimeEdit4Exit();
        // The date and the lot are now both in the code: 7 enters as 07 in front of the lot part's
        // last two characters.
        EXPECT_EQ(item("RASTREABILIDADE").asString(), codigo(abate, QStringLiteral("07ØØ")));
        // An emptied date empties the code, without a question.
        item("DATA_ABATE").clear();
        d.AdrockDBDateTimeEdit4Exit();
        EXPECT_TRUE(item("RASTREABILIDADE").isNull());
    });
}

// The pallet quantity: ticking the pallet label fills it only while it is 0; switching the unit
// recomputes it always (boxes per pallet, or their gross weight).
TEST_F(EditorItemAbasTest, PalletQuantity)
{
    item102([&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        // Pallet fields are on the parameters tab.
        d.PgControlDetalhes->setCurrentWidget(d.tabParametros);
        // Until the pallet label is ticked, the unit choice is disabled and the quantity
        // read-only.
        EXPECT_FALSE(d.cxDBRdUnidadePallet->isEnabled());
        EXPECT_TRUE(d.DBEdt_QtdeProduzidaPallet->isReadOnly());
        d.DBchkEtiquetaPallet->click();
        EXPECT_TRUE(d.cxDBRdUnidadePallet->isEnabled());
        EXPECT_FALSE(d.DBEdt_QtdeProduzidaPallet->isReadOnly());
        // The quantity was 0, so ticking fills it with 48 boxes per pallet.
        EXPECT_EQ(item("QUANTIDADE_PRODUZIDA_PALLET").asFloat(), 48) << "boxes per pallet";
        // Clicks radio button i of the unit group, then processes events so the handler's changes
        // reach the item before the checks.
        auto unidade = [&](int i) {
            QTest::mouseClick(d.cxDBRdUnidadePallet->button(i), Qt::LeftButton);
            QApplication::processEvents();
        };
        // Button 1 is unit K. The quantity becomes 48 × 20.9 = 1003.2, the boxes' gross weight.
        // EXPECT_NEAR allows for floating-point rounding.
        unidade(1);
        EXPECT_EQ(item("UNIDADE_PRODUZIDA_PALLET").asString(), QStringLiteral("K"));
        EXPECT_NEAR(item("QUANTIDADE_PRODUZIDA_PALLET").asFloat(), 48 * 20.9, 1e-6);
        // 10 is set by hand; switching back to button 0 still gives 48, so the unit switch does
        // not keep a typed quantity.
        item("QUANTIDADE_PRODUZIDA_PALLET").setValue(10);
        unidade(0);
        EXPECT_EQ(item("QUANTIDADE_PRODUZIDA_PALLET").asFloat(), 48) << "a unit switch always recomputes";
        // Ticked again with a quantity, the quantity stays.
        item("QUANTIDADE_PRODUZIDA_PALLET").setValue(5);
        // Unticking disables chkPalletDistinto. Ticking again with quantity 5, not 0, leaves the 5
        // in place.
        d.DBchkEtiquetaPallet->click();
        EXPECT_FALSE(d.chkPalletDistinto->isEnabled());
        d.DBchkEtiquetaPallet->click();
        EXPECT_EQ(item("QUANTIDADE_PRODUZIDA_PALLET").asFloat(), 5);
    });
}

// Chamber and address: every message, and the address found giving its id.
TEST_F(EditorItemAbasTest, ChamberAndAddress)
{
    // Chamber 9 (code 90, company 1, empty description) has address Z01 in warehouse 1. Chamber 8
    // (code 80, company 2) has address R01 in warehouse 11.
    admin().execScript(QStringLiteral(
        "INSERT INTO olven_mat.camara (id_camara, codigo_camara, codigo_empresa, descricao) VALUES (9, 90, 1, '');"
        "INSERT INTO olven_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_almoxarifado, id_camara, busca, "
        "descricao) VALUES (90, 1, 9, 'Z01', 'Rua Z');"
        "INSERT INTO olven_mat.camara (id_camara, codigo_camara, codigo_empresa, descricao) VALUES (8, 80, 2, 'RIO VERDE');"
        "INSERT INTO olven_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_almoxarifado, id_camara, busca, "
        "descricao) VALUES (80, 11, 8, 'R01', 'Rua R');"));
    item102([&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        d.PgControlDetalhes->setCurrentWidget(d.tabParametros);
        struct Camara {
            const char* codigo;
            const char* mensagem;
            const char* descricao;
        };
        // Code 99 does not exist and code 80 belongs to company 2; both get the same message. Code
        // 90 belongs to the company but gets a different message. Code 10 is accepted with its
        // description.
        for (const Camara& c : {Camara{"99", "Atenção! Câmara não encontrada ou não pertence a Empresa conectada. Por "
                                             "favor, verifique!", ""},
                                Camara{"80", "Atenção! Câmara não encontrada ou não pertence a Empresa conectada. Por "
                                             "favor, verifique!", ""},
                                Camara{"90", "Código de Câmara não cadastrado no sistema!", ""},
                                Camara{"10", "", "Câmara Fria 01 - Resfriados"}}) {
            SCOPED_TRACE(c.codigo);
            if (*c.mensagem) dlg.expectMessage(ui::MsgType::Error, QString::fromUtf8(c.mensagem));
            digita(d.DBEdit_Camara, QString::fromLatin1(c.codigo), d.DBEdit12);
            dlg.verify();
            // In every case the typed code stays on the item; only the description differs.
            EXPECT_EQ(item("CODIGO_CAMARA").asInteger(), QByteArray(c.codigo).toInt()) << "the chamber stays";
            EXPECT_EQ(item("DESCRICAO_CAMARA").asString(), QString::fromUtf8(c.descricao));
            // A message keeps the focus on the chamber edit; without one, the focus moves on to
            // DBEdit12.
            EXPECT_EQ(d.focusWidget(), *c.mensagem ? static_cast<QWidget*>(d.DBEdit_Camara) : d.DBEdit12);
        }
        const QString naoCadastrado = QStringLiteral(
            "Endereço não cadastrado no sistema ou não pertence ao almoxarifado de produção: 1 configurado na linha de "
            "produção ou não está ativo! Verifique!");
        // ZZZ and C01 are refused. So is Z01, which sits in warehouse 1 under chamber 9 while the
        // item's chamber is now 10. All three get the same message, the address fields are emptied
        // and the focus is kept.
        for (const char* endereco : {"ZZZ", "C01", "Z01"}) {
            SCOPED_TRACE(endereco);
            dlg.expectMessage(ui::MsgType::Error, naoCadastrado);
            digita(d.DBEdit_Endereco, QString::fromLatin1(endereco), d.DBEdit12);
            dlg.verify();
            EXPECT_TRUE(item("BUSCA_ENDERECO").isNull());
            EXPECT_TRUE(item("ID_ENDERECO_ALMOXARIFADO").isNull());
            EXPECT_EQ(d.focusWidget(), d.DBEdit_Endereco);
        }
        // A02 is accepted: its description comes in and ID_ENDERECO_ALMOXARIFADO becomes 2.
        digita(d.DBEdit_Endereco, QStringLiteral("A02"), d.DBEdit12);
        EXPECT_EQ(item("DESCRICAO_ENDERECO").asString(), QStringLiteral("Rua A - Posição 02"));
        EXPECT_EQ(item("ID_ENDERECO_ALMOXARIFADO").asInteger(), 2);
        // An emptied chamber takes the address with it.
        digita(d.DBEdit_Camara, QString(), d.DBEdit12);
        for (const char* c : {"DESCRICAO_CAMARA", "ID_ENDERECO_ALMOXARIFADO", "BUSCA_ENDERECO", "DESCRICAO_ENDERECO"})
            EXPECT_TRUE(item(c).isNull()) << c;
        // An address with no chamber is refused, and the focus goes to the chamber edit.
        dlg.expectMessage(ui::MsgType::Error, QStringLiteral("Atenção! É necessário informar a Câmara!"));
        digita(d.DBEdit_Endereco, QStringLiteral("A01"), d.DBEdit12);
        EXPECT_EQ(d.focusWidget(), d.DBEdit_Camara);
        // Enabled directly so its click handler runs with no chamber and shows its own message.
        d.B_Endereco->setEnabled(true);
        dlg.expectMessage(ui::MsgType::Error, QStringLiteral("Atenção! Informe uma Câmara!"));
        d.B_Endereco->click();
        dlg.verify();
        // The chamber search offers the production warehouse's chambers with active addresses.
        dlg.expectModal([&](QDialog&) {
            TF_PesquisaGlobal5& s = *F_PesquisaGlobal5;
            // Three rows: chamber 9, inserted above with an address in warehouse 1, counts.
            // Chamber 8, whose address is in warehouse 11, does not.
            EXPECT_EQ(s.Query->rowCount(), 3) << "chambers 10, 30 and 90 of warehouse 1";
            // Selects chamber 30 by the "Código" column; OK then brings in its description.
            ASSERT_TRUE(s.Query->locate(QStringLiteral("Código"), db::Variant(30)));
            s.B_OK->click();
        });
        d.B_Camara->click();
        EXPECT_EQ(item("DESCRICAO_CAMARA").asString(), QStringLiteral("Câmara de Estocagem Congelados"));
    });
}

// An emptied address also clears the stored one: the item, no longer addressed automatically,
// is saved without an address.
TEST_F(EditorItemAbasTest, ClearedAddressLetsTheItemBeSaved)
{
    // Product 1 is item 101's product. With automatic addressing off there, the item's tick can be
    // cleared and the item saved without an address.
    admin().exec(QStringLiteral("UPDATE olven_ven.produto SET enderecar_automaticamente = 0 WHERE sequencial_produto = 1"));
    modifica(10, 101, [&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        d.PgControlDetalhes->setCurrentWidget(d.tabParametros);
        // Item 101 opens with address 1, so emptying the edit must clear a stored id.
        ASSERT_EQ(item("ID_ENDERECO_ALMOXARIFADO").asInteger(), 1);
        ASSERT_TRUE(d.DBCheckEnderecar->isEnabled());
        d.DBCheckEnderecar->click();
        EXPECT_EQ(item("ENDERECAR_AUTOMATICAMENTE").asInteger(), 0);
        // Emptying the address edit clears ID_ENDERECO_ALMOXARIFADO too, not just the text.
        digita(d.DBEdit_Endereco, QString(), d.DBEdit12);
        EXPECT_TRUE(item("ID_ENDERECO_ALMOXARIFADO").isNull());
        // On a successful save the editor closes. If not, the failure message shows any messages
        // it showed.
        d.B_Grava->click();
        EXPECT_FALSE(d.isVisible()) << dlg.messageTexts().join(QLatin1Char('\n')).toStdString();
    });
    // Checked after the editor is gone: the saved row has no address and automatic addressing at
    // 0.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM olven_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 101 "
                                   "AND id_endereco_almoxarifado IS NULL AND enderecar_automaticamente = 0")),
              1);
}

// The process of the order's line: a code the line does not have is told and kept, its
// description cleared; the search opens on "Iniciado".
TEST_F(EditorItemAbasTest, ProcessOfTheLine)
{
    item102([&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        // The process panel is shown for this item, so its edit and search button take part.
        ASSERT_TRUE(d.pnlProcesso->isVisible());
        EXPECT_TRUE(d.btnProcesso->isEnabled());
        // Codes 99 and 5 are not processes of the order's line. The warning is shown, the id stays
        // and the description is emptied.
        for (const char* codigo : {"99", "5"}) {
            SCOPED_TRACE(codigo);
            dlg.expectMessage(ui::MsgType::Warning, QStringLiteral("ATENÇÃO! Processo não localizado. Por favor verifique."));
            digita(d.edtProcesso, QString::fromLatin1(codigo), d.DBEdit12);
            dlg.verify();
            EXPECT_EQ(item("ID_PROCESSO").asInteger(), QByteArray(codigo).toInt()) << "the id stays";
            EXPECT_TRUE(item("DESCRICAO_PROCESSO").isNull());
        }
        // The search opens filtered on "Iniciado" with four processes; choosing code 2 fills
        // DESOSSA.
        dlg.expectModal([&](QDialog&) {
            TF_PesquisaGlobal5& s = *F_PesquisaGlobal5;
            EXPECT_EQ(s.ComboBox2->currentText(), QStringLiteral("Iniciado"));
            EXPECT_EQ(s.Query->rowCount(), 4);
            ASSERT_TRUE(s.Query->locate(QStringLiteral("Código"), db::Variant(2)));
            s.B_OK->click();
        });
        d.btnProcesso->click();
        EXPECT_EQ(item("ID_PROCESSO").asInteger(), 2);
        EXPECT_EQ(item("DESCRICAO_PROCESSO").asString(), QStringLiteral("DESOSSA"));
    });
}

// The destination lists are open only while automatic consumption is ticked, and never offer the
// order's own line; choosing a line lists its processes.
TEST_F(EditorItemAbasTest, DestinationLists)
{
    item102([&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        d.PgControlDetalhes->setCurrentWidget(d.tabParametros);
        // Both destination queries stay closed and the line combo disabled until automatic
        // consumption is ticked.
        EXPECT_FALSE(d.Q_LinhaProducaoDestino->active());
        EXPECT_FALSE(d.Q_ProcessoDestino->active());
        EXPECT_FALSE(d.cmbLinhaProducaoDestino->isEnabled());
        // Ticking opens the line query and enables both combos.
        d.ckbGeraConsumoAutomaticoOutraOP->click();
        ASSERT_TRUE(d.Q_LinhaProducaoDestino->active());
        QList<qint64> linhas;
        // Collects the line ids in query order, so the comparison below also checks the ordering.
        for (int r = 0; r < d.Q_LinhaProducaoDestino->rowCount(); ++r)
            linhas << d.Q_LinhaProducaoDestino->valueAt(r, d.Q_LinhaProducaoDestino->fieldIndex(QStringLiteral("ID_LINHA_PRODUCAO")))
                          .toInt();
        // Active lines of the planner's companies assigned to the planner, but the order's (1).
        EXPECT_EQ(linhas, (QList<qint64>{2, 6, 7, 4, 5, 3})) << "ordered by company, then description";
        EXPECT_TRUE(d.cmbLinhaProducaoDestino->isEnabled());
        EXPECT_TRUE(d.cmbProcessoDestino->isEnabled());
        // setCurrentIndex does not emit activated, which Qt sends only for user interaction, so
        // the test emits it to run the handler.
        const int i = d.cmbLinhaProducaoDestino->findText(QStringLiteral("EMBUTIDOS"));
        ASSERT_GE(i, 0);
        d.cmbLinhaProducaoDestino->setCurrentIndex(i);
        emit d.cmbLinhaProducaoDestino->activated(i);
        EXPECT_EQ(item("ID_LINHA_PRODUCAO_DESTINO").asInteger(), 4);
        ASSERT_TRUE(d.Q_ProcessoDestino->active());
        EXPECT_GT(d.Q_ProcessoDestino->rowCount(), 0);
        for (int r = 0; r < d.Q_ProcessoDestino->rowCount(); ++r)
            EXPECT_EQ(d.Q_ProcessoDestino->valueAt(r, d.Q_ProcessoDestino->fieldIndex(QStringLiteral("ID_LINHA_PRODUCAO")))
                          .toInt(),
                      4);
        // Unticking closes both queries again and disables the process combo.
        d.ckbGeraConsumoAutomaticoOutraOP->click();
        EXPECT_FALSE(d.Q_LinhaProducaoDestino->active());
        EXPECT_FALSE(d.Q_ProcessoDestino->active());
        EXPECT_FALSE(d.cmbProcessoDestino->isEnabled());
    });
}

// The tare override: unticked in edit, the item's own tares are cleared and their edits locked.
TEST_F(EditorItemAbasTest, TareOverride)
{
    // An own tare of 0.5 makes the override open ticked.
    admin().exec(QStringLiteral("UPDATE olven_pcp.item_tabela_pcp SET tara_embalagem = 0.5 WHERE id_item_tabela_pcp = 102"));
    item102([&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        d.PgControlDetalhes->setCurrentWidget(d.tabParametros);
        ASSERT_TRUE(d.chkModificarTara->isChecked());
        EXPECT_FALSE(d.DBEdit11->isReadOnly());
        // Unticking locks DBEdit11 and DBEdit13 and empties TARA_EMBALAGEM.
        d.chkModificarTara->click();
        EXPECT_TRUE(d.DBEdit11->isReadOnly());
        EXPECT_TRUE(d.DBEdit13->isReadOnly());
        EXPECT_TRUE(item("TARA_EMBALAGEM").isNull());
    });
}

// The technical-sheet tree: groups, raw materials and components in the sheet's order; a
// component is expanded with its sheet's items, one whose sheet has no items stays a leaf, and a
// sheet containing itself stops at its second appearance. Processes and unit conversions come
// with it.
TEST_F(EditorItemAbasTest, TechnicalSheetTree)
{
    // Sheet 950 (type P, factor 2.5) is given to product 2. It holds group EMBALAGENS with
    // material 3001 (colour 2), component 900, the empty component 951 and component 952. Sheet
    // 952 contains itself and material 3002. It also has processes 3 and 4 and a unit UN with
    // factor 0.125.
    admin().execScript(QStringLiteral(R"SQL(
INSERT INTO olven_pcp.ficha_tecnica (id_ficha_tecnica, codigo_empresa, descricao, tipo, id_cor, codigo_unidade_medida, fator)
VALUES (950, 1, 'FICHA DE TESTE', 'P', 1, 'KG', 2.5), (951, 1, 'COMPONENTE VAZIO', 'C', NULL, 'KG', 1),
       (952, 1, 'COMPONENTE RECURSIVO', 'C', NULL, 'KG', 1);
INSERT INTO olven_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, id_ficha_tecnica_item_pai, tipo,
  sequencia, descricao, id_ficha_tecnica_componente, codigo_material, quantidade, consumo_real, codigo_unidade_medida, id_cor)
VALUES (95001, 950, NULL, 'G', 1, 'EMBALAGENS', NULL, NULL, NULL, NULL, NULL, NULL),
       (95002, 950, 95001, 'M', 1, NULL, NULL, 3001, 0.25, 0, 'UN', 2),
       (95003, 950, NULL, 'C', 2, NULL, 900, NULL, 0.01, NULL, 'KG', NULL),
       (95004, 950, NULL, 'C', 3, NULL, 951, NULL, 1, NULL, NULL, NULL),
       (95005, 950, NULL, 'C', 4, NULL, 952, NULL, 1, NULL, 'KG', NULL),
       (95201, 952, NULL, 'C', 1, NULL, 952, NULL, 2, NULL, 'KG', NULL),
       (95202, 952, NULL, 'M', 2, NULL, NULL, 3002, 3, NULL, 'UN', NULL);
INSERT INTO olven_pcp.ficha_tecnica_processo (id_ficha_tecnica, id_processo, ordem) VALUES (950, 3, 1), (950, 4, 2);
INSERT INTO olven_pcp.ficha_tecnica_unidade (id_ficha_tecnica, codigo_unidade_medida, fator) VALUES (950, 'UN', 0.125);
UPDATE olven_ven.produto SET id_ficha_tecnica = 950 WHERE sequencial_produto = 2;
)SQL"));
    item102([&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        // The technical-sheet tab is shown because the product has a sheet.
        ASSERT_TRUE(d.PgControlDetalhes->isTabVisible(d.PgControlDetalhes->indexOf(d.tabFichaTecnica)));
        // Type 'P' is displayed as "Produto Acabado", and factors use four decimals.
        EXPECT_EQ(d.qryFichaTecnica->fieldByName(QStringLiteral("DESCRICAO_TIPO")).asString(),
                  QStringLiteral("Produto Acabado"));
        EXPECT_EQ(d.qryFichaTecnica->fieldByName(QStringLiteral("FATOR")).displayFormat(), QStringLiteral(",0.0000"));
        EXPECT_EQ(d.Q_Processo->rowCount(), 2);
        EXPECT_EQ(d.Q_Unidade->fieldByName(QStringLiteral("DESCRICAO_UNIDADE")).asString().isEmpty(), false);
        EXPECT_EQ(d.Q_Unidade->fieldByName(QStringLiteral("FATOR")).displayFormat(), QStringLiteral(",0.0000"));
        // The tree has five columns: description, quantity, real consumption, unit and colour, as
        // the checks below read them.
        QTreeWidget& t = *d.TreeList1;
        EXPECT_EQ(t.columnCount(), 5);
        // The tree as text: description and children, one level per indentation.
        std::function<QString(QTreeWidgetItem*, int)> desenha = [&](QTreeWidgetItem* n, int nivel) {
            QString s = QString(nivel * 2, QLatin1Char(' ')) + n->text(0) + QLatin1Char('\n');
            for (int i = 0; i < n->childCount(); ++i) s += desenha(n->child(i), nivel + 1);
            return s;
        };
        QString arvore;
        for (int i = 0; i < t.topLevelItemCount(); ++i) arvore += desenha(t.topLevelItem(i), 0);
        const QString m3001 = scalar(QStringLiteral("SELECT nome FROM olven_mat.material WHERE codigo_material = 3001")).toString();
        const QString m3002 = scalar(QStringLiteral("SELECT nome FROM olven_mat.material WHERE codigo_material = 3002")).toString();
        const QString m4001 = scalar(QStringLiteral("SELECT nome FROM olven_mat.material WHERE codigo_material = 4001")).toString();
        const QString m4002 = scalar(QStringLiteral("SELECT nome FROM olven_mat.material WHERE codigo_material = 4002")).toString();
        // %1–%4 are materials 3001, 3002, 4001 and 4002. The group is listed last although its
        // sequence is 1, and the inner COMPONENTE RECURSIVO has no children.
        EXPECT_EQ(arvore, QStringLiteral("PRÉ-MISTURA DE TEMPEROS\n  %3\n  %4\nCOMPONENTE VAZIO\nCOMPONENTE RECURSIVO\n"
                                         "  COMPONENTE RECURSIVO\n  %2\nEMBALAGENS\n  %1\n")
                              .arg(m3001, m3002, m4001, m4002));
        // Nodes: their columns, images and records.
        QTreeWidgetItem* premix = t.topLevelItem(0);
        // Tree nodes are TNoFichaTecnica, whose Option carries the record behind each row.
        auto* no = static_cast<TNoFichaTecnica*>(premix);
        EXPECT_EQ(no->Option.Tipo, QStringLiteral("C"));
        EXPECT_EQ(no->Option.IdFichaTecnicaComponente, 900);
        // Top-level nodes are level 1. Levels keep counting inside a component, so its items are
        // level 2.
        EXPECT_EQ(no->Option.level, 1);
        EXPECT_EQ(static_cast<TNoFichaTecnica*>(premix->child(0))->Option.level, 2) << "levels go on inside components";
        EXPECT_EQ(premix->text(1), TArvoreFichaTecnica::formataQuantidade(0.01));
        // A null real consumption is shown as a single space, not as zero.
        EXPECT_EQ(premix->text(2), QStringLiteral(" ")) << "no real consumption: blank";
        EXPECT_EQ(premix->text(3), QStringLiteral("KG"));
        QTreeWidgetItem* vazio = t.topLevelItem(1);
        EXPECT_EQ(vazio->childCount(), 0) << "a component without items is a leaf";
        // A component with no unit of measure shows "?" in the unit column.
        EXPECT_EQ(vazio->text(3), QStringLiteral("?")) << "no unit";
        QTreeWidgetItem* recursivo = t.topLevelItem(2);
        ASSERT_EQ(recursivo->childCount(), 2);
        // The inner 952 node repeats its own path, so it is not expanded again.
        EXPECT_EQ(recursivo->child(0)->childCount(), 0) << "the sheet repeats on its own path: a leaf";
        QTreeWidgetItem* grupo = t.topLevelItem(3);
        auto* embalagem = static_cast<TNoFichaTecnica*>(grupo->child(0));
        EXPECT_EQ(embalagem->Option.Tipo, QStringLiteral("M"));
        // Colour 2 appears as VERMELHO in column 4, and the quantity is kept unformatted in
        // Option.
        EXPECT_EQ(embalagem->text(4), QStringLiteral("VERMELHO"));
        EXPECT_EQ(embalagem->Option.Quantidade, 0.25);
        EXPECT_EQ(embalagem->text(1), TArvoreFichaTecnica::formataQuantidade(0.25));
        // Images by kind: component, group, raw material.
        EXPECT_EQ(premix->icon(0).cacheKey(), recursivo->icon(0).cacheKey());
        EXPECT_NE(premix->icon(0).cacheKey(), grupo->icon(0).cacheKey());
        EXPECT_NE(grupo->icon(0).cacheKey(), embalagem->icon(0).cacheKey());
        EXPECT_NE(d.CurrentNode, nullptr);
        // Sheets 900, 951 and 952 are read once each; the repeated 952 causes no fourth read.
        EXPECT_EQ(d.fichaTecnica().arvore().consultasComponentes, 3) << "sheets 900, 951 and 952, each read once";
    });
}

// Pictures of every tab of a new item for a look, the technical sheet included.
TEST_F(EditorItemAbasTest, ScreenshotsOfTheTabs)
{
    // Pictures go to a fixed folder under the system temp directory, created if missing.
    const QString pasta = QDir::temp().filePath(QStringLiteral("pcp-editor-item"));
    QDir().mkpath(pasta);
    // The product's sheet with a component and a group, so that the tree shows its levels.
    admin().execScript(QStringLiteral(
        "INSERT INTO olven_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, tipo, sequencia, descricao, "
        "id_ficha_tecnica_componente, quantidade, codigo_unidade_medida) VALUES (209, 2, 'C', 9, NULL, 900, 0.01, 'KG'),"
        "(210, 2, 'G', 10, 'EMBALAGEM SECUNDÁRIA', NULL, NULL, NULL);"
        "UPDATE olven_pcp.ficha_tecnica_item SET id_ficha_tecnica_item_pai = 210 WHERE id_ficha_tecnica_item = 203;"
        "INSERT INTO olven_pcp.ficha_tecnica_unidade (id_ficha_tecnica, codigo_unidade_medida, fator) VALUES (2, 'UN', 0.05);"));
    item102([&](TF_ProgramacaoOrdemProducaoDetalheItem& d) {
        // Ticked so the destination combos and pallet fields appear enabled in the pictures.
        d.ckbGeraConsumoAutomaticoOutraOP->click();
        d.DBchkEtiquetaPallet->click();
        // Each tab must be visible. Events are processed before grabbing so the tab is painted;
        // the index names the file.
        for (int i = 0; i < d.PgControlDetalhes->count(); ++i) {
            ASSERT_TRUE(d.PgControlDetalhes->isTabVisible(i));
            d.PgControlDetalhes->setCurrentIndex(i);
            QApplication::processEvents();
            EXPECT_TRUE(d.grab().save(QDir(pasta).filePath(QStringLiteral("aba-%1.png").arg(i))));
        }
        // Expanded so the picture shows every tree level.
        d.TreeList1->expandAll();
        EXPECT_TRUE(d.grab().save(QDir(pasta).filePath(QStringLiteral("aba-3-arvore.png"))));
        // Pages 1 and 2 of the sheet's inner page control are pictured as processes and units, as
        // the file names say.
        d.fichaTecnica().PageControl2->setCurrentIndex(1);
        EXPECT_TRUE(d.grab().save(QDir(pasta).filePath(QStringLiteral("aba-3-processos.png"))));
        d.fichaTecnica().PageControl2->setCurrentIndex(2);
        EXPECT_TRUE(d.grab().save(QDir(pasta).filePath(QStringLiteral("aba-3-unidades.png"))));
    });
}
