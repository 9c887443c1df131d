-- Package PKG_TABELA_PCP: closing an order for stock and cost, and reopening it.
--
-- Closing consumes the order's inputs (olven_pcp.item_tabela_pcp_insumo) from stock: every input
-- that is requisitioned (requisicao = 1) and not discarded, with a positive quantity, its real
-- consumption when given, else the theoretical one, from its own warehouse, else the line's input
-- warehouse. A closing works on the whole order (closing record 0 or null: the inputs not bound
-- to a closing record that has its own closing) or on one closing record of the order (the inputs
-- bound to it). It writes one stock movement per input (olven_mat.movimento_estoque, negative
-- quantity, tied to the order, the record and the input), lowers the balances
-- (olven_mat.saldo_estoque) and stamps the closing date and user on the order, or on the record
-- (and on the order too when the record is the final one, type F).
--
-- When the stock of some material falls short (the demand summed per warehouse and material
-- above the balance), nothing is consumed: the shortfalls are written to this session's
-- olven_pcp.temp_item_consumo_sem_estoque (emptied first) and the routine returns normally; the
-- caller sees the rows there and rolls back. Without a shortfall that list stays empty.
--
-- Reopening reverses exactly the standing movements of that closing (estornado = 1, the quantity
-- back to the balance) and clears the closing date and user it stamped.
--
-- Both lock the order (and the record) first, so that two sessions closing or reopening the same
-- order run one after the other; the second one then finds the new stage and is refused. Balance
-- rows are locked in key order. Users may not write stock themselves: both routines run with
-- their owner's rights and a fixed search path.

CREATE SCHEMA IF NOT EXISTS pkg_tabela_pcp;

-- The order and, when p_id_tabela_pcp_encerramento is neither null nor 0, its closing record, both
-- locked; refuses an unknown order and a record that is not the order's. This and the next
-- routine are pieces of the two below and run with their rights.
CREATE OR REPLACE FUNCTION pkg_tabela_pcp.trava_fechamento(
  p_id_tabela_pcp numeric, p_id_tabela_pcp_encerramento numeric,
  OUT o_codigo_empresa numeric, OUT o_almoxarifado_linha numeric,
  OUT o_data_encerramento timestamp, OUT o_data_fechamento timestamp,
  OUT o_enc_id numeric, OUT o_enc_tipo varchar, OUT o_enc_data_encerramento timestamp,
  OUT o_enc_data_fechamento timestamp)
LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  v_enc_ordem numeric;
BEGIN
  SELECT t.codigo_empresa, l.codigo_almoxarifado_insumo, t.data_encerramento, t.data_fechamento
    INTO o_codigo_empresa, o_almoxarifado_linha, o_data_encerramento, o_data_fechamento
    FROM olven_pcp.tabela_pcp t
    LEFT JOIN olven_pcp.linha_producao l ON l.id_linha_producao = t.id_linha_producao
   WHERE t.id_tabela_pcp = p_id_tabela_pcp
     FOR UPDATE OF t;
  IF NOT FOUND THEN
    PERFORM pkg_erro.raise_error('FECHAMENTO_ORDEM_INEXISTENTE',
      format('Ordem de Produção %s não encontrada.', coalesce(p_id_tabela_pcp::text, '(nula)')));
  END IF;
  IF coalesce(p_id_tabela_pcp_encerramento, 0) = 0 THEN
    RETURN;
  END IF;
  SELECT e.id_tabela_pcp_encerramento, e.id_tabela_pcp, e.tipo_encerramento, e.data_encerramento, e.data_fechamento
    INTO o_enc_id, v_enc_ordem, o_enc_tipo, o_enc_data_encerramento, o_enc_data_fechamento
    FROM olven_pcp.tabela_pcp_encerramento e
   WHERE e.id_tabela_pcp_encerramento = p_id_tabela_pcp_encerramento
     FOR UPDATE;
  IF NOT FOUND OR v_enc_ordem IS DISTINCT FROM p_id_tabela_pcp THEN
    PERFORM pkg_erro.raise_error('FECHAMENTO_ENCERRAMENTO_INEXISTENTE',
      format('Encerramento %s não encontrado na Ordem de Produção %s.', p_id_tabela_pcp_encerramento, p_id_tabela_pcp));
  END IF;
END $$;

-- The shortfalls of the closing being prepared (the session's fechamento_consumo): per warehouse
-- and material whose summed demand exceeds the company's balance (none: 0), one row in this
-- session's olven_pcp.temp_item_consumo_sem_estoque with the demand and the balance. True when
-- there was any.
CREATE OR REPLACE FUNCTION pkg_tabela_pcp.registra_falta_estoque(p_codigo_empresa numeric)
RETURNS boolean
LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  v_linhas integer;
BEGIN
  INSERT INTO olven_pcp.temp_item_consumo_sem_estoque (codigo_material, descricao, codigo_almoxarifado,
    codigo_unidade_medida, qtde, qtde_estoque)
  SELECT d.codigo_material, m.nome, d.codigo_almoxarifado, m.codigo_unidade_medida, d.total,
         coalesce(s.quantidade, 0)
    FROM (SELECT c.codigo_almoxarifado, c.codigo_material, sum(c.quantidade) AS total
            FROM fechamento_consumo c GROUP BY c.codigo_almoxarifado, c.codigo_material) d
    JOIN olven_mat.material m ON m.codigo_material = d.codigo_material
    LEFT JOIN olven_mat.saldo_estoque s
      ON s.codigo_empresa = p_codigo_empresa AND s.codigo_almoxarifado = d.codigo_almoxarifado
     AND s.codigo_material = d.codigo_material
   WHERE d.total > coalesce(s.quantidade, 0)
   ORDER BY d.codigo_almoxarifado, d.codigo_material;
  GET DIAGNOSTICS v_linhas = ROW_COUNT;
  RETURN v_linhas > 0;
END $$;

-- Closes the order (p_id_tabela_pcp_encerramento 0 or null) or one of its closing records.
-- Refuses an order (or record) whose production was not ended, or that is closed already.
CREATE OR REPLACE FUNCTION pkg_tabela_pcp.fechar_ordem_producao(
  p_id_tabela_pcp numeric, p_id_tabela_pcp_encerramento numeric)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  o            record;
  v_enc        numeric;
  v_usuario    varchar(30) := btrim(session_user::text);
  v_agora      timestamp(0) := localtimestamp(0);
  v_falta      boolean;
  v_sem_local  varchar;
BEGIN
  SELECT * INTO o FROM pkg_tabela_pcp.trava_fechamento(p_id_tabela_pcp, p_id_tabela_pcp_encerramento);
  v_enc := o.o_enc_id;
  IF v_enc IS NULL THEN
    IF o.o_data_encerramento IS NULL THEN
      PERFORM pkg_erro.raise_error('FECHAMENTO_ORDEM_NAO_ENCERRADA',
        format('A Ordem de Produção %s não está encerrada: não pode ser fechada.', p_id_tabela_pcp));
    END IF;
    IF o.o_data_fechamento IS NOT NULL THEN
      PERFORM pkg_erro.raise_error('FECHAMENTO_ORDEM_JA_FECHADA',
        format('A Ordem de Produção %s já está fechada.', p_id_tabela_pcp));
    END IF;
  ELSE
    IF o.o_enc_data_encerramento IS NULL THEN
      PERFORM pkg_erro.raise_error('FECHAMENTO_ENCERRAMENTO_NAO_ENCERRADO',
        format('O encerramento %s da Ordem de Produção %s não tem data de encerramento: não pode ser fechado.',
               v_enc, p_id_tabela_pcp));
    END IF;
    IF o.o_enc_data_fechamento IS NOT NULL THEN
      PERFORM pkg_erro.raise_error('FECHAMENTO_ENCERRAMENTO_JA_FECHADO',
        format('O encerramento %s da Ordem de Produção %s já está fechado.', v_enc, p_id_tabela_pcp));
    END IF;
  END IF;

  DELETE FROM olven_pcp.temp_item_consumo_sem_estoque;

  -- What this closing consumes, one row per input.
  CREATE TEMP TABLE IF NOT EXISTS fechamento_consumo (
    id_item_tabela_pcp_insumo numeric, codigo_almoxarifado numeric, codigo_material numeric, quantidade numeric
  ) ON COMMIT DROP;
  TRUNCATE fechamento_consumo;
  INSERT INTO fechamento_consumo
  SELECT i.id_item_tabela_pcp_insumo, coalesce(i.codigo_almoxarifado, o.o_almoxarifado_linha), i.codigo_material,
         coalesce(i.consumo_real, i.consumo_teorico)
    FROM olven_pcp.item_tabela_pcp_insumo i
    LEFT JOIN olven_pcp.tabela_pcp_encerramento e ON e.id_tabela_pcp_encerramento = i.id_tabela_pcp_encerramento
   WHERE i.id_tabela_pcp = p_id_tabela_pcp
     AND (CASE WHEN v_enc IS NULL THEN e.data_fechamento IS NULL ELSE i.id_tabela_pcp_encerramento = v_enc END)
     AND coalesce(i.requisicao, 0) = 1
     AND coalesce(i.descartar, 0) = 0
     AND coalesce(i.consumo_real, i.consumo_teorico) > 0;

  SELECT string_agg(DISTINCT m.codigo_material || ' - ' || m.nome, ', ') INTO v_sem_local
    FROM fechamento_consumo c JOIN olven_mat.material m ON m.codigo_material = c.codigo_material
   WHERE c.codigo_almoxarifado IS NULL;
  IF v_sem_local IS NOT NULL THEN
    PERFORM pkg_erro.raise_error('FECHAMENTO_INSUMO_SEM_ALMOXARIFADO',
      format('Insumos sem almoxarifado na Ordem de Produção %s (nem no insumo nem na linha de produção): %s.',
             p_id_tabela_pcp, v_sem_local));
  END IF;

  -- Demand per warehouse and material against the balance, first as it stands (no lock is taken
  -- when stock falls short), then under the balance rows' locks.
  v_falta := pkg_tabela_pcp.registra_falta_estoque(o.o_codigo_empresa);
  IF v_falta THEN
    RETURN;
  END IF;
  BEGIN
    PERFORM 1
       FROM olven_mat.saldo_estoque s
      WHERE s.codigo_empresa = o.o_codigo_empresa
        AND (s.codigo_almoxarifado, s.codigo_material) IN (SELECT c.codigo_almoxarifado, c.codigo_material
                                                            FROM fechamento_consumo c)
      ORDER BY s.codigo_almoxarifado, s.codigo_material
        FOR UPDATE OF s;
    IF pkg_tabela_pcp.registra_falta_estoque(o.o_codigo_empresa) THEN
      -- Another session took the stock meanwhile: the balances are left as they are.
      RAISE EXCEPTION USING ERRCODE = 'PCP01', MESSAGE = 'falta de estoque';
    END IF;
  EXCEPTION WHEN SQLSTATE 'PCP01' THEN
    -- The shortfall rows went with the block: write them again as the balances stand now.
    PERFORM pkg_tabela_pcp.registra_falta_estoque(o.o_codigo_empresa);
    RETURN;
  END;

  UPDATE olven_mat.saldo_estoque s
     SET quantidade = s.quantidade - d.total
    FROM (SELECT c.codigo_almoxarifado, c.codigo_material, sum(c.quantidade) AS total
            FROM fechamento_consumo c GROUP BY c.codigo_almoxarifado, c.codigo_material) d
   WHERE s.codigo_empresa = o.o_codigo_empresa
     AND s.codigo_almoxarifado = d.codigo_almoxarifado
     AND s.codigo_material = d.codigo_material;

  INSERT INTO olven_mat.movimento_estoque (data, codigo_empresa, codigo_almoxarifado, codigo_material, quantidade,
    id_tabela_pcp, id_tabela_pcp_encerramento, id_item_tabela_pcp_insumo, estornado, usuario)
  SELECT v_agora, o.o_codigo_empresa, c.codigo_almoxarifado, c.codigo_material, -c.quantidade,
         p_id_tabela_pcp, v_enc, c.id_item_tabela_pcp_insumo, 0, v_usuario
    FROM fechamento_consumo c
   ORDER BY c.id_item_tabela_pcp_insumo;

  IF v_enc IS NOT NULL THEN
    UPDATE olven_pcp.tabela_pcp_encerramento
       SET data_fechamento = v_agora, usuario_fechamento = v_usuario
     WHERE id_tabela_pcp_encerramento = v_enc;
  END IF;
  IF v_enc IS NULL OR o.o_enc_tipo = 'F' THEN
    UPDATE olven_pcp.tabela_pcp
       SET data_fechamento = v_agora, usuario_fechamento = v_usuario
     WHERE id_tabela_pcp = p_id_tabela_pcp;
  END IF;
  DROP TABLE fechamento_consumo;
END $$;
REVOKE ALL ON FUNCTION pkg_tabela_pcp.fechar_ordem_producao(numeric, numeric) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION pkg_tabela_pcp.fechar_ordem_producao(numeric, numeric) TO olven_user;

-- Reopens the order (p_id_tabela_pcp_encerramento 0 or null) or one of its closing records:
-- the standing movements of that closing are reversed (estornado = 1, the quantities back to the
-- balances) and the closing date and user it stamped are cleared. Refuses what is not closed.
CREATE OR REPLACE FUNCTION pkg_tabela_pcp.reabrir_ordem_producao(
  p_id_tabela_pcp numeric, p_id_tabela_pcp_encerramento numeric)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  o      record;
  v_enc  numeric;
BEGIN
  SELECT * INTO o FROM pkg_tabela_pcp.trava_fechamento(p_id_tabela_pcp, p_id_tabela_pcp_encerramento);
  v_enc := o.o_enc_id;
  IF v_enc IS NULL AND o.o_data_fechamento IS NULL THEN
    PERFORM pkg_erro.raise_error('REABERTURA_ORDEM_NAO_FECHADA',
      format('A Ordem de Produção %s não está fechada: não pode ser reaberta.', p_id_tabela_pcp));
  END IF;
  IF v_enc IS NOT NULL AND o.o_enc_data_fechamento IS NULL THEN
    PERFORM pkg_erro.raise_error('REABERTURA_ENCERRAMENTO_NAO_FECHADO',
      format('O encerramento %s da Ordem de Produção %s não está fechado: não pode ser reaberto.',
             v_enc, p_id_tabela_pcp));
  END IF;

  -- The balances this closing lowered, locked in key order, then given back.
  PERFORM 1
     FROM olven_mat.saldo_estoque s
    WHERE (s.codigo_empresa, s.codigo_almoxarifado, s.codigo_material) IN (
            SELECT m.codigo_empresa, m.codigo_almoxarifado, m.codigo_material
              FROM olven_mat.movimento_estoque m
             WHERE m.id_tabela_pcp = p_id_tabela_pcp
               AND m.id_tabela_pcp_encerramento IS NOT DISTINCT FROM v_enc
               AND m.estornado = 0)
    ORDER BY s.codigo_empresa, s.codigo_almoxarifado, s.codigo_material
      FOR UPDATE OF s;
  WITH estornados AS (
    UPDATE olven_mat.movimento_estoque m
       SET estornado = 1
     WHERE m.id_tabela_pcp = p_id_tabela_pcp
       AND m.id_tabela_pcp_encerramento IS NOT DISTINCT FROM v_enc
       AND m.estornado = 0
    RETURNING m.codigo_empresa, m.codigo_almoxarifado, m.codigo_material, m.quantidade)
  INSERT INTO olven_mat.saldo_estoque AS s (codigo_empresa, codigo_almoxarifado, codigo_material, quantidade)
  SELECT e.codigo_empresa, e.codigo_almoxarifado, e.codigo_material, -sum(e.quantidade)
    FROM estornados e
   GROUP BY e.codigo_empresa, e.codigo_almoxarifado, e.codigo_material
  ON CONFLICT (codigo_empresa, codigo_almoxarifado, codigo_material)
  DO UPDATE SET quantidade = s.quantidade + excluded.quantidade;

  IF v_enc IS NOT NULL THEN
    UPDATE olven_pcp.tabela_pcp_encerramento
       SET data_fechamento = NULL, usuario_fechamento = NULL
     WHERE id_tabela_pcp_encerramento = v_enc;
  END IF;
  IF v_enc IS NULL OR o.o_enc_tipo = 'F' THEN
    UPDATE olven_pcp.tabela_pcp
       SET data_fechamento = NULL, usuario_fechamento = NULL
     WHERE id_tabela_pcp = p_id_tabela_pcp;
  END IF;
END $$;
REVOKE ALL ON FUNCTION pkg_tabela_pcp.reabrir_ordem_producao(numeric, numeric) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION pkg_tabela_pcp.reabrir_ordem_producao(numeric, numeric) TO olven_user;
