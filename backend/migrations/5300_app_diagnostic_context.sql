-- A diagnostic event may carry a small context: the few named figures of the failed work (a period's
-- bounds, how many records it covered). Only identifier-shaped keys are kept, at most eight, with
-- values that are numbers, booleans or short texts of digits, letters and the signs of a time
-- (anything else is stored as "redacted"), so that no free text or business data gets through.
-- Events without a context are stored as before.

ALTER TABLE public.app_diagnostics ADD COLUMN IF NOT EXISTS context jsonb;

CREATE OR REPLACE FUNCTION app.diagnostic_context(p_context jsonb) RETURNS jsonb
LANGUAGE sql IMMUTABLE
AS $$
  SELECT CASE
    WHEN p_context IS NULL OR jsonb_typeof(p_context) IS DISTINCT FROM 'object' THEN NULL
    ELSE (
      SELECT jsonb_object_agg(entry.key, CASE
               WHEN jsonb_typeof(entry.value) IN ('number', 'boolean') THEN entry.value
               WHEN jsonb_typeof(entry.value) = 'string' AND (entry.value #>> '{}') ~ '^[a-zA-Z0-9_.:+-]{1,64}$'
                 THEN entry.value
               ELSE to_jsonb('redacted'::text)
             END)
      FROM (SELECT e.key, e.value
              FROM jsonb_each(p_context) AS e
             WHERE e.key ~ '^[a-zA-Z][a-zA-Z0-9_.-]{0,63}$'
             ORDER BY e.key
             LIMIT 8) AS entry)
  END
$$;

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
