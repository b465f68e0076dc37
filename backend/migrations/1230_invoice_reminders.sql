-- Overdue-invoice reminders: the company's settings (read and written only through the two
-- procedures, which decide who may edit) and the attempts the scheduler records. Owners and admins
-- edit; every member reads. Enabling needs the scheduler and a Gmail sender: until those exist the
-- readiness flags say what is missing and the save refuses to switch reminders on.

CREATE TABLE IF NOT EXISTS public.invoice_reminder_settings (
    company_id uuid PRIMARY KEY REFERENCES public.companies (id) ON DELETE CASCADE,
    enabled boolean NOT NULL DEFAULT false,
    overdue_days integer NOT NULL DEFAULT 4 CHECK (overdue_days BETWEEN 1 AND 365),
    include_attachments boolean NOT NULL DEFAULT false,
    language text NOT NULL DEFAULT 'en' CHECK (language IN ('en', 'bg')),
    enabled_from timestamptz,
    revision bigint NOT NULL DEFAULT 1,
    updated_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE IF NOT EXISTS public.invoice_reminder_runs (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    invoice_number text NOT NULL,
    status text NOT NULL,
    error_code text,
    created_at timestamptz NOT NULL DEFAULT now(),
    sent_at timestamptz
);
CREATE INDEX IF NOT EXISTS invoice_reminder_runs_company_idx ON public.invoice_reminder_runs (company_id, created_at DESC);

-- Background workers (the server's scheduled jobs, with the service role) report here while they
-- run; a worker seen in the last ten minutes is ready. Closed to clients.
CREATE TABLE IF NOT EXISTS public.worker_heartbeats (
    name text PRIMARY KEY,
    last_seen timestamptz NOT NULL
);
ALTER TABLE public.worker_heartbeats ENABLE ROW LEVEL SECURITY;
REVOKE ALL ON public.worker_heartbeats FROM anon, authenticated;

ALTER TABLE public.invoice_reminder_settings ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.invoice_reminder_runs ENABLE ROW LEVEL SECURITY;

-- Settings are read through the procedure; the table itself stays closed to clients.
DROP POLICY IF EXISTS invoice_reminder_runs_select ON public.invoice_reminder_runs;
CREATE POLICY invoice_reminder_runs_select ON public.invoice_reminder_runs FOR SELECT TO authenticated
    USING (company_id = app.current_company_id() AND app.current_member_role() <> 'driver');
GRANT SELECT ON public.invoice_reminder_runs TO authenticated;

-- The address reminders are sent from: the connected Gmail account of one of the company's owners
-- or administrators; null while there is none (or no Gmail connections exist in this database yet).
CREATE OR REPLACE FUNCTION app.company_gmail_sender(p_company uuid) RETURNS text
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  sender text;
BEGIN
  IF to_regclass('public.gmail_connections') IS NULL THEN
    RETURN NULL;
  END IF;
  EXECUTE 'SELECT g.email FROM public.gmail_connections g
             JOIN public.company_members m ON m.user_id = g.user_id AND m.company_id = g.company_id
            WHERE g.company_id = $1 AND g.is_connected AND m.role IN (''owner'', ''admin'')
            ORDER BY g.email LIMIT 1'
     INTO sender USING p_company;
  RETURN sender;
END
$$;
REVOKE ALL ON FUNCTION app.company_gmail_sender(uuid) FROM PUBLIC;

CREATE OR REPLACE FUNCTION app.reminder_worker_ready() RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT EXISTS (SELECT 1 FROM public.worker_heartbeats h
                 WHERE h.name = 'invoice_reminders' AND h.last_seen > now() - interval '10 minutes')
$$;
REVOKE ALL ON FUNCTION app.reminder_worker_ready() FROM PUBLIC;

-- The caller's membership in p_company (the caller's own company when null); refused otherwise.
CREATE OR REPLACE FUNCTION app.reminder_membership(p_company uuid) RETURNS public.company_members
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  me public.company_members;
BEGIN
  SELECT m.* INTO me FROM public.company_members m WHERE m.user_id = auth.uid() LIMIT 1;
  IF auth.uid() IS NULL OR me.company_id IS NULL OR (p_company IS NOT NULL AND p_company <> me.company_id) THEN
    RAISE EXCEPTION 'Reminder settings are not available for this company' USING ERRCODE = '42501';
  END IF;
  IF me.role = 'driver' THEN
    RAISE EXCEPTION 'Reminder settings are not available for drivers' USING ERRCODE = '42501';
  END IF;
  RETURN me;
END
$$;
REVOKE ALL ON FUNCTION app.reminder_membership(uuid) FROM PUBLIC;

CREATE OR REPLACE FUNCTION public.get_invoice_reminder_settings(p_company uuid DEFAULT NULL) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  me public.company_members := app.reminder_membership(p_company);
  s public.invoice_reminder_settings;
  sender text := app.company_gmail_sender(me.company_id);
BEGIN
  SELECT * INTO s FROM public.invoice_reminder_settings WHERE company_id = me.company_id;
  RETURN jsonb_build_object(
    'company_id', me.company_id,
    'enabled', coalesce(s.enabled, false),
    'overdue_days', coalesce(s.overdue_days, 4),
    'include_attachments', coalesce(s.include_attachments, false),
    'language', coalesce(s.language, 'en'),
    'enabled_from', s.enabled_from,
    'can_edit', me.role IN ('owner', 'admin'),
    'worker_ready', app.reminder_worker_ready(),
    'gmail_ready', sender IS NOT NULL,
    'sender_email', sender,
    'revision', coalesce(s.revision, 0)::text);
END
$$;
REVOKE ALL ON FUNCTION public.get_invoice_reminder_settings(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.get_invoice_reminder_settings(uuid) TO authenticated;

-- Saves when p_revision is the stored one (a save from a stale read is refused); switching on
-- needs the scheduler and the Gmail sender. Returns the settings as read afterwards.
CREATE OR REPLACE FUNCTION public.save_invoice_reminder_settings(
    p_enabled boolean, p_days integer, p_attachments boolean, p_language text, p_revision text,
    p_company uuid DEFAULT NULL) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  me public.company_members := app.reminder_membership(p_company);
  s public.invoice_reminder_settings;
BEGIN
  IF me.role NOT IN ('owner', 'admin') THEN
    RAISE EXCEPTION 'Only an owner or administrator manages reminders' USING ERRCODE = '42501';
  END IF;
  IF p_enabled IS NULL OR p_attachments IS NULL OR p_days IS NULL OR p_days NOT BETWEEN 1 AND 365 THEN
    RAISE EXCEPTION 'Enter 1–365 days' USING ERRCODE = '22023';
  END IF;
  IF p_language IS NULL OR p_language NOT IN ('en', 'bg') THEN
    RAISE EXCEPTION 'Unsupported reminder language: %', p_language USING ERRCODE = '22023';
  END IF;
  INSERT INTO public.invoice_reminder_settings (company_id, revision) VALUES (me.company_id, 0)
  ON CONFLICT (company_id) DO NOTHING;
  SELECT * INTO s FROM public.invoice_reminder_settings WHERE company_id = me.company_id FOR UPDATE;
  IF p_revision IS DISTINCT FROM s.revision::text THEN
    RAISE EXCEPTION 'Reminder settings changed meanwhile; refresh and try again' USING ERRCODE = '40001';
  END IF;
  IF p_enabled AND NOT s.enabled AND (NOT app.reminder_worker_ready() OR app.company_gmail_sender(me.company_id) IS NULL) THEN
    RAISE EXCEPTION 'Reminders need the scheduler and a connected Gmail sender' USING ERRCODE = '55000';
  END IF;
  UPDATE public.invoice_reminder_settings
     SET enabled = p_enabled,
         overdue_days = p_days,
         include_attachments = p_attachments,
         language = p_language,
         enabled_from = CASE WHEN p_enabled AND NOT s.enabled THEN now() WHEN p_enabled THEN s.enabled_from END,
         revision = s.revision + 1,
         updated_at = now()
   WHERE company_id = me.company_id;
  RETURN public.get_invoice_reminder_settings(me.company_id);
END
$$;
REVOKE ALL ON FUNCTION public.save_invoice_reminder_settings(boolean, integer, boolean, text, text, uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.save_invoice_reminder_settings(boolean, integer, boolean, text, text, uuid) TO authenticated;
