-- Diagnostic events that signed-in applications report about their own failures.
--
-- An event is a handful of identifiers (feature, operation, category, severity), the release and
-- platform, and the time: never a message, stack trace or business data. The procedure keeps only
-- those keys and only values shaped like identifiers, so that nothing else can be stored through
-- it. Clients write through record_app_diagnostic() only and read nothing back; the rows are for
-- the operators (service role).

CREATE TABLE IF NOT EXISTS public.app_diagnostics (
    user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
    event_id uuid NOT NULL,
    app text,
    release text,
    platform text,
    feature text,
    operation text,
    category text,
    severity text NOT NULL,
    occurred_at timestamptz,
    received_at timestamptz NOT NULL DEFAULT now(),
    -- A delivery the client repeated is stored once.
    PRIMARY KEY (user_id, event_id)
);
CREATE INDEX IF NOT EXISTS app_diagnostics_received_idx ON public.app_diagnostics (received_at);

-- Row-level security without policies: no client reads or writes a row directly.
ALTER TABLE public.app_diagnostics ENABLE ROW LEVEL SECURITY;
REVOKE ALL ON public.app_diagnostics FROM anon, authenticated;
GRANT ALL ON public.app_diagnostics TO service_role;

-- An event's text value when it is a JSON string matching the pattern (which also bounds its
-- length); "redacted" for anything else, so that no free text gets through; null when absent.
CREATE OR REPLACE FUNCTION app.diagnostic_text(p_value jsonb, p_pattern text) RETURNS text
LANGUAGE sql IMMUTABLE
AS $$
  SELECT CASE
    WHEN p_value IS NULL OR jsonb_typeof(p_value) = 'null' THEN NULL
    WHEN jsonb_typeof(p_value) = 'string' AND (p_value #>> '{}') ~ p_pattern THEN p_value #>> '{}'
    ELSE 'redacted'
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
                                      category, severity, occurred_at, received_at)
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
          app.now())
  ON CONFLICT (user_id, event_id) DO NOTHING;
END
$$;
