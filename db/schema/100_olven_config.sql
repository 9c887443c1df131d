-- Configuration switches and audit columns the production module reads.
-- A switch holding 1 turns its feature on; any other value (or null) leaves it off.

ALTER TABLE olven.config_olven
  ADD COLUMN IF NOT EXISTS estoque_on_line               numeric(1),  -- stock is moved online: production dates are limited backwards
  ADD COLUMN IF NOT EXISTS gerar_consumo_teorico         numeric(1),  -- the scheduling list offers "Gerar Consumo"
  ADD COLUMN IF NOT EXISTS pcp_centralizado              numeric(1),  -- planners may pick lines of any permitted company
  ADD COLUMN IF NOT EXISTS utiliza_rendimento            numeric(1),  -- products and lots are tied to yield families
  ADD COLUMN IF NOT EXISTS versao_controle_estoque       numeric(2),  -- stock-control version of the installation (1 or 2)
  ADD COLUMN IF NOT EXISTS ativa_cad_produto_suprimento  numeric(1),  -- label and storage values come from the product registration
  ADD COLUMN IF NOT EXISTS utiliza_wf_producao           numeric(1),  -- reprocessing orders go through an approval workflow
  ADD COLUMN IF NOT EXISTS permite_data_abate_impres_etq numeric(1);  -- reprocessing labels may print the slaughter date

-- Field-level audit: which column changed, from what, to what.
ALTER TABLE olven.log_olven
  ADD COLUMN IF NOT EXISTS campo           varchar(50),
  ADD COLUMN IF NOT EXISTS valor_anterior  varchar(2000),
  ADD COLUMN IF NOT EXISTS valor_atual     varchar(2000);
