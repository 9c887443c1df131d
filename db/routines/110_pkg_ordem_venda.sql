-- Package PKG_ORDEM_VENDA: what production has taken on for the sales orders, and whether a
-- sales order asks an advance payment before production serves it.
--
-- An item of a production order (olven_pcp.item_tabela_pcp) serves the sales order it names
-- itself (id_ordem_venda) or, when it names none, the one of its order (tabela_pcp.id_ordem_venda).
-- Cancelled orders (situacao X) serve nothing. The producing company is the order's company.

CREATE SCHEMA IF NOT EXISTS pkg_ordem_venda;

-- Quantity of a product already scheduled for a sales order: the sum of quantidade_produzir of
-- the items of non-cancelled orders that serve the sales order and make the product, counting
-- only orders of p_codigo_empresa, or of every company when it is 0. 0 when there are none (and
-- for a null sales order or product); an item without a quantity adds nothing.
--
-- The two ways an item serves a sales order are read apart, each through its own indexes: items
-- naming it by (id_ordem_venda, sequencial_produto) of the items; orders naming it by
-- id_ordem_venda, then their items naming none by (id_tabela_pcp, sequencial_produto). The
-- screens call this once per item row; PL/pgSQL keeps the plans for the session.
CREATE OR REPLACE FUNCTION pkg_ordem_venda.total_alocado(
  p_id_ordem_venda numeric, p_sequencial_produto numeric, p_codigo_empresa numeric)
RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_proprio  numeric;
  v_da_ordem numeric;
BEGIN
  SELECT sum(i.quantidade_produzir) INTO v_proprio
    FROM olven_pcp.item_tabela_pcp i
    JOIN olven_pcp.tabela_pcp t ON t.id_tabela_pcp = i.id_tabela_pcp
   WHERE i.id_ordem_venda = p_id_ordem_venda
     AND i.sequencial_produto = p_sequencial_produto
     AND t.situacao <> 'X'
     AND (p_codigo_empresa = 0 OR t.codigo_empresa = p_codigo_empresa);

  SELECT sum(i.quantidade_produzir) INTO v_da_ordem
    FROM olven_pcp.tabela_pcp t
    JOIN olven_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp
   WHERE t.id_ordem_venda = p_id_ordem_venda
     AND t.situacao <> 'X'
     AND (p_codigo_empresa = 0 OR t.codigo_empresa = p_codigo_empresa)
     AND i.id_ordem_venda IS NULL
     AND i.sequencial_produto = p_sequencial_produto;

  RETURN coalesce(v_proprio, 0) + coalesce(v_da_ordem, 0);
END $$;

-- Prepayment check of a sales order before production serves it: 1 when the prepayment is tied
-- to production (PRE_PAGAMENTO P, or not set, which counts as P) and its export payment form
-- asks an advance (PERCENTUAL_ADIANTAMENTO above 0); else 0 (prepayment at billing, no payment
-- form, no advance, or no such sales order).
CREATE OR REPLACE FUNCTION pkg_ordem_venda.valida_pre_pagto_faturamento(p_id_ordem_venda numeric)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT coalesce(max(CASE WHEN coalesce(ov.pre_pagamento, 'P') = 'P' AND f.percentual_adiantamento > 0
                           THEN 1 ELSE 0 END), 0)
    FROM olven_ven.ordem_venda ov
    LEFT JOIN olven_ven.forma_pagamento_exportacao f
           ON f.id_forma_pagamento_exportacao = ov.id_forma_pagamento_exportacao
   WHERE ov.id_ordem_venda = p_id_ordem_venda
$$;
