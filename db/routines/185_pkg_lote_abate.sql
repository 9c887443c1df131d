-- Texts of slaughter lots and livestock receptions shown beside raw materials and on the
-- slaughter schedule: the pens of a lot and their notes, the farm and the rancher (of a product
-- reception, or of a slaughter lot: names ending in _lote), and the species of a yield family.
-- Each reads only; an unknown or null key gives null, as does a key with nothing to show.
CREATE SCHEMA IF NOT EXISTS pkg_lote_abate;
CREATE SCHEMA IF NOT EXISTS pkg_especie_gado;

-- The lot's pens, each once, in name order, joined by ", ".
CREATE OR REPLACE FUNCTION pkg_lote_abate.currais(p_id_lote_abate numeric)
RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_texto varchar;
BEGIN
  SELECT string_agg(x.curral, ', ' ORDER BY x.curral) INTO v_texto
    FROM (SELECT DISTINCT c.curral
            FROM olven_pec.lote_abate_curral c
           WHERE c.id_lote_abate = p_id_lote_abate) x;
  RETURN v_texto;
END $$;

-- The notes of the lot's pens: "pen: note" for each pen with a note, in pen order, joined by "; ".
CREATE OR REPLACE FUNCTION pkg_lote_abate.observacao_currais(p_id_lote_abate numeric)
RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_texto varchar;
BEGIN
  SELECT string_agg(c.curral || ': ' || btrim(c.observacao), '; ' ORDER BY c.curral, c.id_lote_abate_curral)
    INTO v_texto
    FROM olven_pec.lote_abate_curral c
   WHERE c.id_lote_abate = p_id_lote_abate
     AND nullif(btrim(c.observacao), '') IS NOT NULL;
  RETURN v_texto;
END $$;

-- A farm as shown: its name, then " - " and the town ("/" and the state when known).
CREATE OR REPLACE FUNCTION pkg_lote_abate.texto_propriedade(p_id_propriedade_rural numeric)
RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_nome       varchar;
  v_municipio  varchar;
  v_uf         varchar;
BEGIN
  SELECT p.nome, nullif(btrim(p.municipio), ''), nullif(btrim(p.uf), '')
    INTO v_nome, v_municipio, v_uf
    FROM olven_pec.propriedade_rural p
   WHERE p.id_propriedade_rural = p_id_propriedade_rural;
  IF NOT FOUND THEN
    RETURN NULL;
  END IF;
  IF v_municipio IS NULL THEN
    RETURN v_nome;
  END IF;
  RETURN v_nome || ' - ' || v_municipio || coalesce('/' || v_uf, '');
END $$;

-- The farm of a product reception.
CREATE OR REPLACE FUNCTION pkg_lote_abate.propriedade_rural(p_id_recepcao_produto numeric)
RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_id numeric;
BEGIN
  SELECT r.id_propriedade_rural INTO v_id
    FROM olven_ven.recepcao_produto r
   WHERE r.id_recepcao_produto = p_id_recepcao_produto;
  RETURN pkg_lote_abate.texto_propriedade(v_id);
END $$;

-- The farm of a slaughter lot: the lot's own, else its cattle purchase's.
CREATE OR REPLACE FUNCTION pkg_lote_abate.propriedade_rural_lote(p_id_lote_abate numeric)
RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_id numeric;
BEGIN
  SELECT coalesce(l.id_propriedade_rural, o.id_propriedade_rural) INTO v_id
    FROM olven_pec.lote_abate l
    JOIN olven_pec.ordem_compra_gado o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado
   WHERE l.id_lote_abate = p_id_lote_abate;
  RETURN pkg_lote_abate.texto_propriedade(v_id);
END $$;

-- The rancher's name of a product reception.
CREATE OR REPLACE FUNCTION pkg_lote_abate.nome_pecuarista(p_id_recepcao_produto numeric)
RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_nome varchar;
BEGIN
  SELECT p.nome INTO v_nome
    FROM olven_ven.recepcao_produto r
    JOIN olven_pec.pecuarista p ON p.id_pecuarista = r.id_pecuarista
   WHERE r.id_recepcao_produto = p_id_recepcao_produto;
  RETURN v_nome;
END $$;

-- The rancher's name of a slaughter lot: the one its cattle were bought from.
CREATE OR REPLACE FUNCTION pkg_lote_abate.nome_pecuarista_lote(p_id_lote_abate numeric)
RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_nome varchar;
BEGIN
  SELECT p.nome INTO v_nome
    FROM olven_pec.lote_abate l
    JOIN olven_pec.ordem_compra_gado o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado
    JOIN olven_pec.pecuarista p ON p.id_pecuarista = o.id_pecuarista
   WHERE l.id_lote_abate = p_id_lote_abate;
  RETURN v_nome;
END $$;

-- The species a yield family is made from (those received as one of its raw materials), each
-- once, in name order, joined by ", ". Given a cattle purchase, only the species it bought; a
-- null family then gives every species of the purchase.
CREATE OR REPLACE FUNCTION pkg_especie_gado.especie_gado_familia(p_id_familia numeric,
                                                                 p_id_ordem_compra_gado numeric DEFAULT NULL)
RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_texto varchar;
BEGIN
  IF p_id_familia IS NULL AND p_id_ordem_compra_gado IS NULL THEN
    RETURN NULL;
  END IF;
  SELECT string_agg(x.descricao, ', ' ORDER BY x.descricao) INTO v_texto
    FROM (SELECT DISTINCT e.descricao
            FROM olven_pec.especie_gado e
           WHERE (p_id_familia IS NULL
                  OR EXISTS (SELECT 1 FROM olven_pcp.familia_materia_prima f
                              WHERE f.id_familia = p_id_familia
                                AND f.codigo_material = e.codigo_material_recebimento))
             AND (p_id_ordem_compra_gado IS NULL
                  OR EXISTS (SELECT 1 FROM olven_pec.item_ordem_compra_gado i
                              WHERE i.id_ordem_compra_gado = p_id_ordem_compra_gado
                                AND i.id_especie_gado = e.id_especie_gado))) x;
  RETURN v_texto;
END $$;
