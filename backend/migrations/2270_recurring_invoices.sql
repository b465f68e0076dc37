-- Recurring invoices: a schedule issues one document a month from a snapshot of a saved invoice,
-- and every generated document is one run row. Members other than drivers read their company's
-- rows; every write goes through the procedures below (and the server's job, 2271), which check the
-- caller's company and role themselves.

CREATE TABLE IF NOT EXISTS public.recurring_invoices (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    sender_user_id uuid REFERENCES auth.users (id) ON DELETE SET NULL,
    source_invoice_id uuid,
    source_invoice_number text NOT NULL,
    name text NOT NULL CHECK (btrim(name) <> '' AND length(name) <= 120),
    billing_day integer NOT NULL CHECK (billing_day BETWEEN 1 AND 31),
    start_date date NOT NULL,
    next_run_date date NOT NULL,
    end_date date,
    is_proforma boolean NOT NULL DEFAULT false,
    is_active boolean NOT NULL DEFAULT true,
    auto_email boolean NOT NULL DEFAULT false,
    language text NOT NULL DEFAULT 'en' CHECK (language IN ('en', 'bg')),
    recipient_email text,                   -- envelope
    email_subject text,                     -- envelope
    email_body text,                        -- envelope
    invoice_snapshot jsonb NOT NULL CHECK (jsonb_typeof(invoice_snapshot) = 'object'),
    items_snapshot jsonb NOT NULL CHECK (jsonb_typeof(items_snapshot) = 'array'),
    numbering_mode text NOT NULL DEFAULT 'monthly' CHECK (numbering_mode IN ('monthly', 'consecutive')),
    minimum_number bigint NOT NULL DEFAULT 0 CHECK (minimum_number >= 0),
    pdf_template_path text NOT NULL,
    last_error_code text,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS recurring_invoices_company_created_idx ON public.recurring_invoices (company_id, created_at DESC);
CREATE INDEX IF NOT EXISTS recurring_invoices_due_idx ON public.recurring_invoices (next_run_date) WHERE is_active;

CREATE TABLE IF NOT EXISTS public.recurring_invoice_runs (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    recurring_invoice_id uuid NOT NULL REFERENCES public.recurring_invoices (id) ON DELETE CASCADE,
    -- The first day of the month this run issues: a schedule issues each month once.
    period_month date NOT NULL CHECK (extract(day FROM period_month) = 1),
    occurrence_date date NOT NULL,
    invoice_id uuid REFERENCES public.invoices (id) ON DELETE SET NULL,
    invoice_number text NOT NULL,
    -- The invoice's updated_at when the job last wrote it: a later one means the user edited it.
    invoice_revision timestamptz,
    pdf_path text,
    status text NOT NULL DEFAULT 'pending'
        CHECK (status IN ('pending', 'processing', 'completed', 'failed', 'delivery_unknown')),
    emailed_at timestamptz,
    error_code text,
    claim_id uuid,
    claimed_at timestamptz,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT recurring_invoice_runs_month_key UNIQUE (recurring_invoice_id, period_month)
);
CREATE INDEX IF NOT EXISTS recurring_invoice_runs_schedule_idx
    ON public.recurring_invoice_runs (recurring_invoice_id, occurrence_date DESC);
CREATE INDEX IF NOT EXISTS recurring_invoice_runs_open_idx
    ON public.recurring_invoice_runs (status) WHERE status IN ('pending', 'processing');

ALTER TABLE public.recurring_invoices ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.recurring_invoice_runs ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS recurring_invoices_select ON public.recurring_invoices;
CREATE POLICY recurring_invoices_select ON public.recurring_invoices FOR SELECT TO authenticated
    USING (company_id = (SELECT app.finance_company_id()));
DROP POLICY IF EXISTS recurring_invoice_runs_select ON public.recurring_invoice_runs;
CREATE POLICY recurring_invoice_runs_select ON public.recurring_invoice_runs FOR SELECT TO authenticated
    USING (company_id = (SELECT app.finance_company_id()));
REVOKE ALL ON public.recurring_invoices, public.recurring_invoice_runs FROM anon, authenticated;
GRANT SELECT ON public.recurring_invoices, public.recurring_invoice_runs TO authenticated;
GRANT ALL ON public.recurring_invoices, public.recurring_invoice_runs TO service_role;

-- What the server's job must read to deliver a schedule's documents while no application runs:
-- the delivery fields and the sender's Gmail tokens, sealed by the client to the server's public
-- key (libsodium sealed box). The server's private key never enters the database, so these rows
-- are no more readable here than the envelopes they copy. Closed to clients; written through the
-- procedures below.
CREATE TABLE IF NOT EXISTS public.backend_sealing_keys (
    name text PRIMARY KEY,
    public_key text NOT NULL,
    updated_at timestamptz NOT NULL DEFAULT now()
);
ALTER TABLE public.backend_sealing_keys ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS backend_sealing_keys_select ON public.backend_sealing_keys;
CREATE POLICY backend_sealing_keys_select ON public.backend_sealing_keys FOR SELECT TO authenticated USING (true);
REVOKE ALL ON public.backend_sealing_keys FROM anon, authenticated;
GRANT SELECT ON public.backend_sealing_keys TO authenticated;
GRANT ALL ON public.backend_sealing_keys TO service_role;

CREATE TABLE IF NOT EXISTS public.recurring_invoice_delivery_seals (
    recurring_invoice_id uuid PRIMARY KEY REFERENCES public.recurring_invoices (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    sealed text NOT NULL,
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE TABLE IF NOT EXISTS public.gmail_sender_seals (
    user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    sealed text NOT NULL,
    updated_at timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (user_id, company_id)
);
ALTER TABLE public.recurring_invoice_delivery_seals ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.gmail_sender_seals ENABLE ROW LEVEL SECURITY;
REVOKE ALL ON public.recurring_invoice_delivery_seals, public.gmail_sender_seals FROM anon, authenticated;
GRANT ALL ON public.recurring_invoice_delivery_seals, public.gmail_sender_seals TO service_role;

-- The caller's company, for the template path the client builds.
CREATE OR REPLACE FUNCTION public.get_user_company_id() RETURNS uuid
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  company uuid := app.finance_company_id();
BEGIN
  IF auth.uid() IS NULL OR company IS NULL THEN
    RAISE EXCEPTION 'Not a finance member of a company' USING ERRCODE = '42501';
  END IF;
  RETURN company;
END
$$;
REVOKE ALL ON FUNCTION public.get_user_company_id() FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_user_company_id() TO authenticated;

-- The billing day in the month of p_date, clamped to that month's length; the following month's
-- when that lies before p_date.
CREATE OR REPLACE FUNCTION app.recurring_occurrence_on_or_after(p_date date, p_billing_day integer) RETURNS date
LANGUAGE plpgsql IMMUTABLE
AS $$
DECLARE
  month_start date := date_trunc('month', p_date)::date;
  candidate date;
BEGIN
  IF p_billing_day IS NULL OR p_billing_day NOT BETWEEN 1 AND 31 THEN
    RAISE EXCEPTION 'day must be 1 to 31' USING ERRCODE = '22023';
  END IF;
  candidate := least(month_start + (p_billing_day - 1), (month_start + interval '1 month')::date - 1);
  IF candidate < p_date THEN
    month_start := (month_start + interval '1 month')::date;
    candidate := least(month_start + (p_billing_day - 1), (month_start + interval '1 month')::date - 1);
  END IF;
  RETURN candidate;
END
$$;
GRANT EXECUTE ON FUNCTION app.recurring_occurrence_on_or_after(date, integer) TO authenticated, service_role;

-- The next document date of a schedule: the occurrence on or after the later of today and the
-- start date, and never in or before the month of the newest generated document.
CREATE OR REPLACE FUNCTION app.recurring_next_run_date(p_billing_day integer, p_start_date date,
                                                       p_newest_month date, p_today date)
RETURNS date
LANGUAGE plpgsql IMMUTABLE
AS $$
DECLARE
  candidate date := app.recurring_occurrence_on_or_after(greatest(p_start_date, p_today), p_billing_day);
BEGIN
  IF p_newest_month IS NULL OR date_trunc('month', candidate)::date > date_trunc('month', p_newest_month)::date THEN
    RETURN candidate;
  END IF;
  RETURN app.recurring_occurrence_on_or_after((date_trunc('month', p_newest_month) + interval '1 month')::date,
                                              p_billing_day);
END
$$;
GRANT EXECUTE ON FUNCTION app.recurring_next_run_date(integer, date, date, date) TO authenticated, service_role;

-- The caller as a finance member of their company: (company, user); 42501 otherwise.
CREATE OR REPLACE FUNCTION app.recurring_caller(OUT company uuid, OUT caller uuid)
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  caller := auth.uid();
  company := app.finance_company_id();
  IF caller IS NULL OR company IS NULL THEN
    RAISE EXCEPTION 'Only finance members of a company manage recurring invoices' USING ERRCODE = '42501';
  END IF;
END
$$;
REVOKE ALL ON FUNCTION app.recurring_caller() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.recurring_caller() TO authenticated;

CREATE OR REPLACE FUNCTION public.save_recurring_invoice(
    p_name text, p_billing_day integer, p_start_date date, p_end_date date, p_is_proforma boolean,
    p_auto_email boolean, p_language text, p_recipient_email text, p_email_subject text, p_email_body text,
    p_pdf_template_path text, p_numbering_mode text, p_minimum_number bigint, p_source_invoice_id uuid,
    p_source_updated_at timestamptz, p_id uuid, p_expected_updated_at timestamptz)
RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  who record;
  stored public.recurring_invoices;
  source public.invoices;
  snapshot jsonb;
  items jsonb;
  newest date;
  saved public.recurring_invoices;
  v_name text := btrim(coalesce(p_name, ''));
BEGIN
  SELECT * INTO who FROM app.recurring_caller();

  IF v_name = '' OR length(v_name) > 120 THEN
    RAISE EXCEPTION 'The name must hold 1 to 120 characters' USING ERRCODE = '22023';
  END IF;
  IF p_billing_day IS NULL OR p_billing_day NOT BETWEEN 1 AND 31 THEN
    RAISE EXCEPTION 'The billing day must be 1 to 31' USING ERRCODE = '22023';
  END IF;
  IF p_start_date IS NULL OR (p_end_date IS NOT NULL AND p_end_date < p_start_date) THEN
    RAISE EXCEPTION 'The start date is required and the end date may not lie before it' USING ERRCODE = '22023';
  END IF;
  IF p_language IS NULL OR p_language NOT IN ('en', 'bg') THEN
    RAISE EXCEPTION 'The language must be en or bg' USING ERRCODE = '22023';
  END IF;
  IF p_numbering_mode IS NULL OR p_numbering_mode NOT IN ('monthly', 'consecutive') THEN
    RAISE EXCEPTION 'The numbering mode must be monthly or consecutive' USING ERRCODE = '22023';
  END IF;
  IF p_minimum_number IS NULL OR p_minimum_number < 0 THEN
    RAISE EXCEPTION 'The minimum number must not be negative' USING ERRCODE = '22023';
  END IF;
  IF p_is_proforma IS NULL OR p_auto_email IS NULL THEN
    RAISE EXCEPTION 'The document type and the e-mail switch are required' USING ERRCODE = '22023';
  END IF;
  -- The template must be the caller's own upload in their company's folder.
  IF p_pdf_template_path IS NULL
     OR p_pdf_template_path !~ ('^' || who.company::text || '/' || who.caller::text
                                || '/[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\.pdf$')
     OR NOT EXISTS (SELECT 1 FROM storage.objects o
                     WHERE o.bucket_id = 'recurring_invoice_templates' AND o.name = p_pdf_template_path) THEN
    RAISE EXCEPTION 'The template is not a stored PDF of this user and company' USING ERRCODE = '22023';
  END IF;

  IF p_id IS NOT NULL THEN
    SELECT * INTO stored FROM public.recurring_invoices r WHERE r.id = p_id AND r.company_id = who.company FOR UPDATE;
    IF stored.id IS NULL THEN
      RAISE EXCEPTION 'The schedule does not exist' USING ERRCODE = 'P0002';
    END IF;
    IF p_expected_updated_at IS NULL
       OR date_trunc('milliseconds', stored.updated_at) <> date_trunc('milliseconds', p_expected_updated_at) THEN
      RAISE EXCEPTION 'The schedule was changed since it was read' USING ERRCODE = '40001';
    END IF;
  ELSIF p_source_invoice_id IS NULL THEN
    RAISE EXCEPTION 'A new schedule needs a source invoice' USING ERRCODE = '22023';
  END IF;

  IF p_source_invoice_id IS NOT NULL THEN
    SELECT * INTO source FROM public.invoices i
     WHERE i.id = p_source_invoice_id AND i.company_id = who.company FOR SHARE;
    IF source.id IS NULL OR source.status = 'cancelled'
       OR NOT EXISTS (SELECT 1 FROM public.invoice_line_items l WHERE l.invoice_id = source.id) THEN
      RAISE EXCEPTION 'The source must be a saved invoice of this company with lines' USING ERRCODE = '22023';
    END IF;
    IF p_source_updated_at IS NOT NULL
       AND date_trunc('milliseconds', source.updated_at) <> date_trunc('milliseconds', p_source_updated_at) THEN
      RAISE EXCEPTION 'The source invoice was changed since it was read' USING ERRCODE = '40001';
    END IF;
    snapshot := to_jsonb(source);
    SELECT coalesce(jsonb_agg(to_jsonb(l) ORDER BY l.position, l.created_at, l.id), '[]'::jsonb) INTO items
      FROM public.invoice_line_items l WHERE l.invoice_id = source.id;
  ELSE
    snapshot := stored.invoice_snapshot;
    items := stored.items_snapshot;
  END IF;

  IF p_id IS NOT NULL THEN
    SELECT max(r.period_month) INTO newest FROM public.recurring_invoice_runs r WHERE r.recurring_invoice_id = p_id;
  END IF;

  IF p_id IS NULL THEN
    INSERT INTO public.recurring_invoices AS r (
        company_id, sender_user_id, source_invoice_id, source_invoice_number, name, billing_day, start_date,
        next_run_date, end_date, is_proforma, is_active, auto_email, language, recipient_email, email_subject,
        email_body, invoice_snapshot, items_snapshot, numbering_mode, minimum_number, pdf_template_path,
        last_error_code, created_at, updated_at)
    VALUES (who.company, who.caller, source.id, btrim(source.invoice_number), v_name, p_billing_day, p_start_date,
            app.recurring_next_run_date(p_billing_day, p_start_date, NULL, app.today_sofia()), p_end_date,
            p_is_proforma, true, p_auto_email, p_language, p_recipient_email, p_email_subject, p_email_body,
            snapshot, items, p_numbering_mode, p_minimum_number, p_pdf_template_path, NULL,
            clock_timestamp(), clock_timestamp())
    RETURNING * INTO saved;
  ELSE
    UPDATE public.recurring_invoices r
       SET sender_user_id = who.caller,
           source_invoice_id = coalesce(source.id, r.source_invoice_id),
           source_invoice_number = coalesce(btrim(source.invoice_number), r.source_invoice_number),
           name = v_name, billing_day = p_billing_day, start_date = p_start_date,
           next_run_date = app.recurring_next_run_date(p_billing_day, p_start_date, newest, app.today_sofia()),
           end_date = p_end_date, is_proforma = p_is_proforma, auto_email = p_auto_email, language = p_language,
           recipient_email = p_recipient_email, email_subject = p_email_subject, email_body = p_email_body,
           invoice_snapshot = snapshot, items_snapshot = items, numbering_mode = p_numbering_mode,
           minimum_number = p_minimum_number, pdf_template_path = p_pdf_template_path, last_error_code = NULL,
           updated_at = clock_timestamp()
     WHERE r.id = p_id
    RETURNING * INTO saved;
  END IF;
  RETURN to_jsonb(saved) - 'sender_user_id' - 'company_id';
END
$$;
REVOKE ALL ON FUNCTION public.save_recurring_invoice(text, integer, date, date, boolean, boolean, text, text, text,
    text, text, text, bigint, uuid, timestamptz, uuid, timestamptz) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.save_recurring_invoice(text, integer, date, date, boolean, boolean, text, text, text,
    text, text, text, bigint, uuid, timestamptz, uuid, timestamptz) TO authenticated;

-- Pause (false) or resume (true). A resume starts again from today, past the paused months.
CREATE OR REPLACE FUNCTION public.set_recurring_invoice_active(p_id uuid, p_active boolean)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  who record;
  stored public.recurring_invoices;
  newest date;
BEGIN
  SELECT * INTO who FROM app.recurring_caller();
  IF p_active IS NULL THEN
    RAISE EXCEPTION 'p_active is required' USING ERRCODE = '22023';
  END IF;
  SELECT * INTO stored FROM public.recurring_invoices r WHERE r.id = p_id AND r.company_id = who.company FOR UPDATE;
  IF stored.id IS NULL THEN
    RAISE EXCEPTION 'The schedule does not exist' USING ERRCODE = 'P0002';
  END IF;
  IF stored.is_active = p_active THEN
    RETURN;
  END IF;
  IF p_active THEN
    SELECT max(r.period_month) INTO newest FROM public.recurring_invoice_runs r WHERE r.recurring_invoice_id = p_id;
    UPDATE public.recurring_invoices r
       SET is_active = true, updated_at = clock_timestamp(),
           next_run_date = app.recurring_next_run_date(r.billing_day, r.start_date, newest, app.today_sofia())
     WHERE r.id = p_id;
  ELSE
    UPDATE public.recurring_invoices r SET is_active = false, updated_at = clock_timestamp() WHERE r.id = p_id;
  END IF;
END
$$;
REVOKE ALL ON FUNCTION public.set_recurring_invoice_active(uuid, boolean) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.set_recurring_invoice_active(uuid, boolean) TO authenticated;

-- "retry": a failed or uncertain run goes back to pending with the invoice it already has (an
-- edited invoice is not retried: its PDF would no longer match). "confirm_sent": the user found the
-- uncertain e-mail in Gmail's sent folder.
CREATE OR REPLACE FUNCTION public.resolve_recurring_invoice_run(p_id uuid, p_action text)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  who record;
  run public.recurring_invoice_runs;
BEGIN
  SELECT * INTO who FROM app.recurring_caller();
  SELECT * INTO run FROM public.recurring_invoice_runs r WHERE r.id = p_id AND r.company_id = who.company FOR UPDATE;
  IF run.id IS NULL THEN
    RAISE EXCEPTION 'The generated document does not exist' USING ERRCODE = 'P0002';
  END IF;
  IF p_action = 'retry' THEN
    IF run.status NOT IN ('failed', 'delivery_unknown') OR run.error_code IS NOT DISTINCT FROM 'invoice_changed' THEN
      RAISE EXCEPTION 'Only a failed or uncertain document can be retried' USING ERRCODE = '55000';
    END IF;
    UPDATE public.recurring_invoice_runs r
       SET status = 'pending', error_code = NULL, claim_id = NULL, claimed_at = NULL, updated_at = clock_timestamp()
     WHERE r.id = p_id;
    UPDATE public.recurring_invoices s SET last_error_code = NULL WHERE s.id = run.recurring_invoice_id;
  ELSIF p_action = 'confirm_sent' THEN
    IF run.status <> 'delivery_unknown' THEN
      RAISE EXCEPTION 'Only an uncertain delivery can be confirmed' USING ERRCODE = '55000';
    END IF;
    UPDATE public.recurring_invoice_runs r
       SET status = 'completed', emailed_at = app.now(), error_code = NULL, claim_id = NULL, claimed_at = NULL,
           updated_at = clock_timestamp()
     WHERE r.id = p_id;
  ELSE
    RAISE EXCEPTION 'p_action must be retry or confirm_sent' USING ERRCODE = '22023';
  END IF;
END
$$;
REVOKE ALL ON FUNCTION public.resolve_recurring_invoice_run(uuid, text) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.resolve_recurring_invoice_run(uuid, text) TO authenticated;

-- The sealed copy of a schedule's delivery fields ({"recipient_email", "email_subject",
-- "email_body"} in the clear, sealed to the server's key). Replaced on every save with e-mail.
CREATE OR REPLACE FUNCTION public.store_recurring_invoice_delivery_seal(p_id uuid, p_sealed text)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  who record;
BEGIN
  SELECT * INTO who FROM app.recurring_caller();
  IF coalesce(p_sealed, '') = '' OR length(p_sealed) > 200000 THEN
    RAISE EXCEPTION 'A sealed value is required' USING ERRCODE = '22023';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM public.recurring_invoices r WHERE r.id = p_id AND r.company_id = who.company) THEN
    RAISE EXCEPTION 'The schedule does not exist' USING ERRCODE = 'P0002';
  END IF;
  INSERT INTO public.recurring_invoice_delivery_seals AS s (recurring_invoice_id, company_id, sealed)
  VALUES (p_id, who.company, p_sealed)
  ON CONFLICT (recurring_invoice_id) DO UPDATE SET sealed = EXCLUDED.sealed, updated_at = now();
END
$$;
REVOKE ALL ON FUNCTION public.store_recurring_invoice_delivery_seal(uuid, text) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.store_recurring_invoice_delivery_seal(uuid, text) TO authenticated;

-- The sealed copy of the caller's own Gmail tokens for their company ({"email", "access_token",
-- "refresh_token", "expires_at"}), so the server can send as them; removed with the connection.
CREATE OR REPLACE FUNCTION public.store_gmail_sender_seal(p_sealed text)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  who record;
BEGIN
  SELECT * INTO who FROM app.recurring_caller();
  IF coalesce(p_sealed, '') = '' OR length(p_sealed) > 200000 THEN
    RAISE EXCEPTION 'A sealed value is required' USING ERRCODE = '22023';
  END IF;
  INSERT INTO public.gmail_sender_seals AS s (user_id, company_id, sealed)
  VALUES (who.caller, who.company, p_sealed)
  ON CONFLICT (user_id, company_id) DO UPDATE SET sealed = EXCLUDED.sealed, updated_at = now();
END
$$;
REVOKE ALL ON FUNCTION public.store_gmail_sender_seal(text) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.store_gmail_sender_seal(text) TO authenticated;

CREATE OR REPLACE FUNCTION app.drop_gmail_sender_seal() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  DELETE FROM public.gmail_sender_seals s WHERE s.user_id = OLD.user_id AND s.company_id = OLD.company_id;
  RETURN OLD;
END
$$;
REVOKE ALL ON FUNCTION app.drop_gmail_sender_seal() FROM PUBLIC;
DROP TRIGGER IF EXISTS gmail_connections_drop_seal ON public.gmail_connections;
CREATE TRIGGER gmail_connections_drop_seal AFTER DELETE ON public.gmail_connections
    FOR EACH ROW EXECUTE FUNCTION app.drop_gmail_sender_seal();

DO $$
BEGIN
  PERFORM app.install_row_triggers('public.recurring_invoices'::regclass, fill_company => false);
  PERFORM app.install_row_triggers('public.recurring_invoice_runs'::regclass, fill_company => false);
  PERFORM realtime.publish('public.recurring_invoices'::regclass);
  PERFORM realtime.publish('public.recurring_invoice_runs'::regclass);
END
$$;
