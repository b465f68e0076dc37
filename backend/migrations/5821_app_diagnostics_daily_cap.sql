-- A user records at most max-diagnostics-per-day diagnostic events in one UTC day, a server
-- setting (app.max_diagnostics_per_day, set by the server in every transaction; 500 without it).
-- Later events of that day are not stored, and the call answers as for a stored one.
CREATE OR REPLACE FUNCTION app.max_diagnostics_per_day() RETURNS integer
LANGUAGE sql STABLE
SET search_path = ''
AS $$
  SELECT coalesce(nullif(current_setting('app.max_diagnostics_per_day', true), '')::integer, 500)
$$;
REVOKE ALL ON FUNCTION app.max_diagnostics_per_day() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.max_diagnostics_per_day() TO authenticated, service_role;

CREATE INDEX IF NOT EXISTS app_diagnostics_user_day_idx ON public.app_diagnostics (user_id, received_at);

CREATE OR REPLACE FUNCTION public.record_app_diagnostic(p_event jsonb) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  caller uuid := auth.uid();
  identifier constant text := '^[a-zA-Z][a-zA-Z0-9_.-]{0,63}$';
BEGIN
  IF caller IS NULL THEN
    RAISE EXCEPTION 'diagnostics are recorded for signed-in users only' USING ERRCODE = '42501';
  END IF;
  IF jsonb_typeof(p_event) IS DISTINCT FROM 'object' OR jsonb_typeof(p_event -> 'id') IS DISTINCT FROM 'string' THEN
    RAISE EXCEPTION 'a diagnostic event must be an object with a text id' USING ERRCODE = '22023';
  END IF;

  -- One user's events of the day, counted one delivery at a time: past the cap the event is
  -- passed over as a repeated delivery is, so a client that reports in a loop neither fills the
  -- table nor learns to retry.
  PERFORM pg_advisory_xact_lock(hashtextextended('app_diagnostics:' || caller::text, 0));
  IF (SELECT count(*) FROM public.app_diagnostics d
      WHERE d.user_id = caller AND d.received_at >= date_trunc('day', app.now(), 'UTC')) >= app.max_diagnostics_per_day() THEN
    RETURN;
  END IF;

  INSERT INTO public.app_diagnostics (user_id, event_id, app, release, platform, feature, operation,
                                      category, severity, occurred_at, received_at, context)
  VALUES (caller,
          (p_event ->> 'id')::uuid,
          app.diagnostic_text(p_event -> 'app', identifier),
          app.diagnostic_text(p_event -> 'release', '^[a-zA-Z0-9][a-zA-Z0-9_.+-]{0,63}$'),
          app.diagnostic_text(p_event -> 'platform', identifier),
          app.diagnostic_text(p_event -> 'feature', identifier),
          app.diagnostic_text(p_event -> 'operation', identifier),
          app.diagnostic_text(p_event -> 'category', identifier),
          CASE WHEN p_event ->> 'severity' IN ('info', 'warning', 'error', 'fatal') THEN p_event ->> 'severity'
               ELSE 'error' END,
          (p_event ->> 'occurred_at')::timestamptz,
          app.now(),
          app.diagnostic_context(p_event -> 'context'))
  ON CONFLICT (user_id, event_id) DO NOTHING;
END
$$;
