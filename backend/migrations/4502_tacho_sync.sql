-- Tachograph data synchronised from the company's GPS provider accounts: which provider vehicle
-- or driver feeds which subject (bindings), one row per account and run (sync runs), the latest
-- counters per subject (live snapshots) and their daily archive (snapshot history). The server's
-- sync writes them as service_role; office members read, drivers nothing.

CREATE TABLE IF NOT EXISTS public.tacho_source_bindings (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    subject_id uuid NOT NULL REFERENCES public.tacho_subjects (id) ON DELETE CASCADE,
    provider text NOT NULL,
    provider_account_id uuid NOT NULL,
    external_id text NOT NULL,
    last_seen_at timestamptz,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT tacho_source_bindings_unique UNIQUE (company_id, provider_account_id, external_id)
);
CREATE INDEX IF NOT EXISTS tacho_source_bindings_subject_idx ON public.tacho_source_bindings (subject_id);

CREATE TABLE IF NOT EXISTS public.tacho_sync_runs (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    provider_account_id uuid,
    provider text,
    run_reason text NOT NULL DEFAULT 'scheduled',
    status text NOT NULL CHECK (status IN ('running', 'success', 'partial', 'failed', 'skipped')),
    started_at timestamptz NOT NULL DEFAULT now(),
    finished_at timestamptz,
    error_message text,
    api_calls integer NOT NULL DEFAULT 0,
    records_upserted integer NOT NULL DEFAULT 0,
    details jsonb NOT NULL DEFAULT '{}'::jsonb CHECK (jsonb_typeof(details) = 'object'),
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS tacho_sync_runs_account_idx ON public.tacho_sync_runs (company_id, provider_account_id, started_at DESC);

-- The latest provider counters of a subject (one row each).
CREATE TABLE IF NOT EXISTS public.tacho_live_snapshots (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    subject_id uuid NOT NULL REFERENCES public.tacho_subjects (id) ON DELETE CASCADE,
    provider text NOT NULL,
    captured_at timestamptz NOT NULL,
    counters jsonb NOT NULL DEFAULT '{}'::jsonb CHECK (jsonb_typeof(counters) = 'object'),
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT tacho_live_snapshots_subject_unique UNIQUE (subject_id)
);

CREATE TABLE IF NOT EXISTS public.tacho_snapshot_history (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    subject_id uuid NOT NULL REFERENCES public.tacho_subjects (id) ON DELETE CASCADE,
    provider text NOT NULL,
    snapshot_date date NOT NULL,
    captured_at timestamptz NOT NULL,
    counters jsonb NOT NULL DEFAULT '{}'::jsonb CHECK (jsonb_typeof(counters) = 'object'),
    created_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT tacho_snapshot_history_day_unique UNIQUE (subject_id, snapshot_date)
);
CREATE INDEX IF NOT EXISTS tacho_snapshot_history_company_idx ON public.tacho_snapshot_history (company_id, snapshot_date DESC);

SELECT app.install_row_triggers('public.tacho_source_bindings', fill_company => false);
SELECT app.install_row_triggers('public.tacho_sync_runs', fill_company => false);
SELECT app.install_row_triggers('public.tacho_live_snapshots', fill_company => false);

ALTER TABLE public.tacho_source_bindings ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.tacho_sync_runs ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.tacho_live_snapshots ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.tacho_snapshot_history ENABLE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS tacho_source_bindings_office ON public.tacho_source_bindings;
CREATE POLICY tacho_source_bindings_office ON public.tacho_source_bindings FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id()) AND app.reads_tacho_of(company_id));
DROP POLICY IF EXISTS tacho_sync_runs_office ON public.tacho_sync_runs;
CREATE POLICY tacho_sync_runs_office ON public.tacho_sync_runs FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id()) AND app.reads_tacho_of(company_id));
DROP POLICY IF EXISTS tacho_live_snapshots_office ON public.tacho_live_snapshots;
CREATE POLICY tacho_live_snapshots_office ON public.tacho_live_snapshots FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id()) AND app.reads_tacho_of(company_id));
DROP POLICY IF EXISTS tacho_snapshot_history_office ON public.tacho_snapshot_history;
CREATE POLICY tacho_snapshot_history_office ON public.tacho_snapshot_history FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id()) AND app.reads_tacho_of(company_id));

REVOKE ALL ON public.tacho_source_bindings, public.tacho_sync_runs, public.tacho_live_snapshots,
    public.tacho_snapshot_history FROM anon, authenticated;
GRANT SELECT ON public.tacho_source_bindings, public.tacho_sync_runs, public.tacho_live_snapshots,
    public.tacho_snapshot_history TO authenticated;
GRANT ALL ON public.tacho_source_bindings, public.tacho_sync_runs, public.tacho_live_snapshots,
    public.tacho_snapshot_history TO service_role;
SELECT realtime.publish('public.tacho_sync_runs');

-- One row per provider account that has run: its last finished run's outcome. Another company's
-- caller is refused (42501).
CREATE OR REPLACE FUNCTION public.get_tacho_sync_health(p_company_id uuid) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  IF p_company_id IS NULL OR NOT app.reads_tacho_of(p_company_id) THEN
    RAISE EXCEPTION 'Not a member of this company' USING ERRCODE = '42501';
  END IF;
  RETURN coalesce((
    SELECT jsonb_agg(jsonb_build_object(
             'provider_account_id', last.provider_account_id,
             'provider', last.provider,
             'status', last.status,
             'reason', last.details ->> 'reason',
             'finished_at', to_char(last.finished_at AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS"Z"'),
             'next_sync_at', last.details ->> 'next_sync_at',
             'historical_capability', last.details ->> 'historical_capability')
           ORDER BY last.provider, last.provider_account_id)
    FROM (SELECT DISTINCT ON (r.provider_account_id) r.*
          FROM public.tacho_sync_runs r
          WHERE r.company_id = p_company_id AND r.provider_account_id IS NOT NULL AND r.finished_at IS NOT NULL
          ORDER BY r.provider_account_id, r.finished_at DESC) AS last), '[]'::jsonb);
END
$$;
REVOKE ALL ON FUNCTION public.get_tacho_sync_health(uuid) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_tacho_sync_health(uuid) TO authenticated, service_role;

-- The daily archive: every live snapshot as the history row of `p_day` (a later run of the same
-- day replaces it). Run by the server's job at 04:00 Europe/Sofia; answers the rows archived.
CREATE OR REPLACE FUNCTION app.archive_tacho_live_snapshots(p_day date) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  archived integer;
BEGIN
  INSERT INTO public.tacho_snapshot_history (company_id, subject_id, provider, snapshot_date, captured_at, counters)
  SELECT s.company_id, s.subject_id, s.provider, p_day, s.captured_at, s.counters FROM public.tacho_live_snapshots s
  ON CONFLICT ON CONSTRAINT tacho_snapshot_history_day_unique
  DO UPDATE SET provider = EXCLUDED.provider, captured_at = EXCLUDED.captured_at, counters = EXCLUDED.counters;
  GET DIAGNOSTICS archived = ROW_COUNT;
  RETURN archived;
END
$$;
REVOKE ALL ON FUNCTION app.archive_tacho_live_snapshots(date) FROM PUBLIC, anon, authenticated;
GRANT EXECUTE ON FUNCTION app.archive_tacho_live_snapshots(date) TO service_role;
