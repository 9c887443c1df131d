/*
 * Installs a plain SQL pkg_ordem_venda.total_alocado, only when it is missing, so that screens
 * calling it can open on databases without the sales package.
 */
#include "support/total_alocado.h"

namespace pcp::test {

void garanteTotalAlocado(db::Database& admin)
{
    // to_regprocedure gives NULL only when no function has that exact signature, so an existing
    // routine is kept and repeated calls do nothing; the grants let olven_user call it.
    admin.execScript(QStringLiteral(R"SQL(
DO $do$
BEGIN
  IF to_regprocedure('pkg_ordem_venda.total_alocado(numeric, numeric, numeric)') IS NULL THEN
    CREATE SCHEMA IF NOT EXISTS pkg_ordem_venda;
    CREATE FUNCTION pkg_ordem_venda.total_alocado(p_ordem_venda numeric, p_produto numeric, p_empresa numeric)
      RETURNS numeric LANGUAGE sql STABLE AS $f$
        SELECT COALESCE(SUM(i.quantidade_produzir), 0)
          FROM olven_pcp.item_tabela_pcp i
          JOIN olven_pcp.tabela_pcp t ON t.id_tabela_pcp = i.id_tabela_pcp
         WHERE COALESCE(i.id_ordem_venda, t.id_ordem_venda) = p_ordem_venda
           AND i.sequencial_produto = p_produto
           AND t.situacao <> 'X'
           AND (COALESCE(p_empresa, 0) = 0 OR t.codigo_empresa = p_empresa)
      $f$;
    GRANT USAGE ON SCHEMA pkg_ordem_venda TO olven_user;
    GRANT EXECUTE ON FUNCTION pkg_ordem_venda.total_alocado(numeric, numeric, numeric) TO olven_user;
  END IF;
END
$do$;
)SQL"));
}

} // namespace pcp::test
