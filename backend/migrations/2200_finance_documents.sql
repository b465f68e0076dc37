-- Finance documents: invoices (outgoing, incoming and pro forma), credit and debit notes, and their
-- lines. Envelope columns hold client-side encrypted text and are never searched or compared on
-- the server. Document days are dates; created_at and updated_at are the server's instants.
--
-- Clients read and delete documents and change only their status, dates, stored PDF and analytics
-- flag directly; every insert and every change of a header's other fields or of the lines goes
-- through save_finance_document (2210), which checks the numbers and the revision. Drivers see no
-- finance document.

-- A member of the company who may see its finance documents (not a driver). Raises 42501 otherwise.
CREATE OR REPLACE FUNCTION app.require_finance_member(p_company_id uuid) RETURNS void
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  IF p_company_id IS NULL OR p_company_id IS DISTINCT FROM app.current_company_id()
     OR app.current_member_role() IS NOT DISTINCT FROM 'driver' THEN
    RAISE EXCEPTION 'not a finance member of this company' USING ERRCODE = '42501';
  END IF;
END
$$;
REVOKE ALL ON FUNCTION app.require_finance_member(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.require_finance_member(uuid) TO authenticated, service_role;

-- The company whose finance rows the caller may read: none for a driver.
CREATE OR REPLACE FUNCTION app.finance_company_id() RETURNS uuid
LANGUAGE sql STABLE
AS $$
  SELECT CASE WHEN app.current_member_role() IS DISTINCT FROM 'driver' THEN app.current_company_id() END
$$;
REVOKE ALL ON FUNCTION app.finance_company_id() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.finance_company_id() TO authenticated, service_role;

-- An exchange-rate snapshot: an object whose every value is a positive number. A text rate would
-- fail the print of a note later, so it is refused when stored.
CREATE OR REPLACE FUNCTION app.is_rate_map(rates jsonb) RETURNS boolean
LANGUAGE sql IMMUTABLE
AS $$
  SELECT rates IS NULL OR (jsonb_typeof(rates) = 'object' AND NOT EXISTS (
    SELECT 1 FROM jsonb_each(rates) AS e (code, rate)
    WHERE jsonb_typeof(e.rate) <> 'number' OR (e.rate)::text::numeric <= 0))
$$;
GRANT EXECUTE ON FUNCTION app.is_rate_map(jsonb) TO anon, authenticated, service_role;

CREATE TABLE IF NOT EXISTS public.invoices (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    user_id uuid,
    invoice_number text NOT NULL CHECK (btrim(invoice_number) <> ''),
    issue_date date NOT NULL,
    due_date date NOT NULL,
    payment_term_start_date date,
    client_name text NOT NULL,               -- envelope
    client_mol text,
    client_email text,                       -- envelope
    client_address text,                     -- envelope
    client_vat_number text,                  -- envelope
    client_eik text,                         -- envelope
    client_phone_number text,                -- envelope
    iban text,                               -- envelope
    fleet text,
    notes text,                              -- envelope
    status text NOT NULL DEFAULT 'draft'
        CHECK (status IN ('draft', 'sent', 'received', 'paid', 'overdue', 'cancelled')),
    payment_type text NOT NULL DEFAULT 'debit' CHECK (payment_type IN ('debit', 'credit')),
    payment_terms text,
    purchase_order_number text,
    tax_rate double precision NOT NULL DEFAULT 20,
    tax_amount_override double precision,
    total_amount_override double precision,
    source_total_amount double precision,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    file_url text,
    currency text NOT NULL DEFAULT 'BGN' CHECK (currency ~ '^[A-Z]{3}$'),
    is_proforma boolean NOT NULL DEFAULT false,
    is_copy boolean NOT NULL DEFAULT false,
    exchange_rates jsonb CHECK (app.is_rate_map(exchange_rates)),
    exchange_rate_date timestamptz,
    trip_ids text[] NOT NULL DEFAULT '{}',
    exclude_from_analytics boolean NOT NULL DEFAULT false,
    is_auto_numbered boolean NOT NULL DEFAULT false,
    -- Written by older clients before an invoice could cover several work orders; read, never written.
    primary_trip_id text
);

-- Outgoing numbers are the company's own and unique; an incoming invoice carries its supplier's
-- number, which two suppliers may share (the client checks it per supplier).
CREATE UNIQUE INDEX IF NOT EXISTS invoices_company_invoice_number_unique
    ON public.invoices (company_id, btrim(invoice_number)) WHERE payment_type = 'debit';
CREATE INDEX IF NOT EXISTS invoices_company_created_idx ON public.invoices (company_id, created_at DESC, id DESC);
CREATE INDEX IF NOT EXISTS invoices_company_id_idx ON public.invoices (company_id, id);
CREATE INDEX IF NOT EXISTS invoices_company_number_idx ON public.invoices (company_id, invoice_number);
CREATE INDEX IF NOT EXISTS invoices_trip_ids_idx ON public.invoices USING gin (trip_ids);

CREATE TABLE IF NOT EXISTS public.invoice_line_items (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    invoice_id uuid NOT NULL REFERENCES public.invoices (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    position integer NOT NULL DEFAULT 0,
    vehicle text,
    vehicle_identity_id text,
    item_type text,
    description text NOT NULL DEFAULT '',    -- envelope
    quantity double precision NOT NULL DEFAULT 0,
    quantity_type text NOT NULL DEFAULT 'none'
        CHECK (quantity_type IN ('count', 'tonnes', 'hours', 'litres', 'none')),
    unit_price double precision NOT NULL DEFAULT 0,
    net_amount_override double precision,
    tax_amount_override double precision,
    tax_rate double precision,
    transaction_date timestamptz,
    source_document_number text,
    source_country text,
    notes text,                              -- envelope
    trip_id text,
    created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS invoice_line_items_invoice_idx ON public.invoice_line_items (invoice_id, position);
CREATE INDEX IF NOT EXISTS invoice_line_items_trip_idx ON public.invoice_line_items (company_id, trip_id);
CREATE INDEX IF NOT EXISTS invoice_line_items_date_idx ON public.invoice_line_items (company_id, transaction_date);

-- The two note tables have the same shape. They differ in the number column's name, in what a
-- missing status is (a credit note is received, a debit note a draft), and a debit note always has
-- a due date and a direction. Their lines are the invoice lines without a vehicle identity.
DO $do$
DECLARE
  kind text;
  notes text;
  number_column text;
BEGIN
  FOREACH kind IN ARRAY ARRAY['credit', 'debit'] LOOP
    notes := kind || '_notes';
    number_column := kind || '_note_number';
    EXECUTE format($t$
      CREATE TABLE IF NOT EXISTS public.%1$I (
        id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
        company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
        user_id uuid,
        %2$I text NOT NULL CHECK (btrim(%2$I) <> ''),
        issue_date date NOT NULL,
        due_date date %3$s,
        client_name text NOT NULL DEFAULT '',    -- envelope
        client_mol text,                         -- envelope
        client_eik text,
        client_email text,                       -- envelope
        client_address text,                     -- envelope
        client_vat_number text,                  -- envelope
        client_phone_number text,                -- envelope
        original_invoice_number text,
        reason text NOT NULL DEFAULT '',
        notes text,
        payment_type text %4$s CHECK (payment_type IN ('debit', 'credit')),
        payment_terms text,
        payment_term_start_date date,
        tax_rate double precision NOT NULL DEFAULT 20,
        tax_amount_override double precision,
        total_amount_override double precision,
        source_total_amount double precision,
        iban text,                               -- envelope
        status text NOT NULL DEFAULT %5$L
            CHECK (status IN ('draft', 'sent', 'received', 'paid', 'overdue', 'cancelled')),
        is_copy boolean NOT NULL DEFAULT false,
        exchange_rates jsonb CHECK (app.is_rate_map(exchange_rates)),
        exchange_rate_date timestamptz,
        created_at timestamptz NOT NULL DEFAULT now(),
        updated_at timestamptz NOT NULL DEFAULT now(),
        file_url text,
        currency text NOT NULL DEFAULT 'EUR' CHECK (currency ~ '^[A-Z]{3}$'),
        is_auto_numbered boolean NOT NULL DEFAULT false
      )$t$, notes, number_column,
      CASE kind WHEN 'debit' THEN 'NOT NULL' ELSE '' END,
      CASE kind WHEN 'debit' THEN 'NOT NULL DEFAULT ''debit''' ELSE '' END,
      CASE kind WHEN 'credit' THEN 'received' ELSE 'draft' END);
    EXECUTE format('CREATE UNIQUE INDEX IF NOT EXISTS %I ON public.%I (company_id, btrim(%I))',
                   notes || '_company_' || number_column || '_unique', notes, number_column);
    EXECUTE format('CREATE INDEX IF NOT EXISTS %I ON public.%I (company_id, created_at DESC, id DESC)',
                   notes || '_company_created_idx', notes);
    EXECUTE format($t$
      CREATE TABLE IF NOT EXISTS public.%1$I (
        id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
        %2$I uuid NOT NULL REFERENCES public.%3$I (id) ON DELETE CASCADE,
        company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
        position integer NOT NULL DEFAULT 0,
        vehicle text,
        item_type text,
        description text NOT NULL DEFAULT '',    -- envelope
        quantity double precision NOT NULL DEFAULT 0,
        quantity_type text NOT NULL DEFAULT 'count'
            CHECK (quantity_type IN ('count', 'tonnes', 'hours', 'litres', 'none')),
        unit_price double precision NOT NULL DEFAULT 0,
        net_amount_override double precision,
        tax_amount_override double precision,
        tax_rate double precision,
        transaction_date timestamptz,
        source_document_number text,
        source_country text,
        notes text,                              -- envelope
        trip_id text,
        created_at timestamptz NOT NULL DEFAULT now()
      )$t$, kind || '_note_line_items', kind || '_note_id', notes);
    EXECUTE format('CREATE INDEX IF NOT EXISTS %I ON public.%I (%I, position)',
                   kind || '_note_line_items_note_idx', kind || '_note_line_items', kind || '_note_id');
    EXECUTE format('CREATE INDEX IF NOT EXISTS %I ON public.%I (company_id, trip_id)',
                   kind || '_note_line_items_trip_idx', kind || '_note_line_items');
  END LOOP;
END
$do$;

-- A line belongs to its document's company, whatever was written.
CREATE OR REPLACE FUNCTION app.finance_line_company() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  parent_id uuid := (to_jsonb(NEW) ->> TG_ARGV[1])::uuid;
  owner uuid;
BEGIN
  EXECUTE format('SELECT company_id FROM public.%I WHERE id = $1', TG_ARGV[0]) INTO owner USING parent_id;
  IF owner IS NULL THEN
    RAISE EXCEPTION 'The document of this line does not exist' USING ERRCODE = '23503';
  END IF;
  NEW.company_id := owner;
  RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION app.finance_line_company() FROM PUBLIC;

DROP TRIGGER IF EXISTS invoice_line_items_company ON public.invoice_line_items;
CREATE TRIGGER invoice_line_items_company BEFORE INSERT OR UPDATE ON public.invoice_line_items
    FOR EACH ROW EXECUTE FUNCTION app.finance_line_company('invoices', 'invoice_id');
DROP TRIGGER IF EXISTS credit_note_line_items_company ON public.credit_note_line_items;
CREATE TRIGGER credit_note_line_items_company BEFORE INSERT OR UPDATE ON public.credit_note_line_items
    FOR EACH ROW EXECUTE FUNCTION app.finance_line_company('credit_notes', 'credit_note_id');
DROP TRIGGER IF EXISTS debit_note_line_items_company ON public.debit_note_line_items;
CREATE TRIGGER debit_note_line_items_company BEFORE INSERT OR UPDATE ON public.debit_note_line_items
    FOR EACH ROW EXECUTE FUNCTION app.finance_line_company('debit_notes', 'debit_note_id');

-- created_at is the server's: the newest-first keyset of the document list relies on it.
CREATE OR REPLACE FUNCTION app.stamp_finance_document() RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    NEW.created_at := now();
    NEW.updated_at := now();
    IF auth.uid() IS NOT NULL THEN
      NEW.user_id := auth.uid();
    END IF;
  ELSE
    NEW.created_at := OLD.created_at;
    NEW.user_id := OLD.user_id;
    NEW.company_id := OLD.company_id;
  END IF;
  RETURN NEW;
END
$$;

DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['invoices', 'credit_notes', 'debit_notes'] LOOP
    EXECUTE format('DROP TRIGGER IF EXISTS %I ON public.%I', t || '_stamp', t);
    EXECUTE format('CREATE TRIGGER %I BEFORE INSERT OR UPDATE ON public.%I FOR EACH ROW '
                   'EXECUTE FUNCTION app.stamp_finance_document()', t || '_stamp', t);
    PERFORM app.install_row_triggers(format('public.%I', t)::regclass);
  END LOOP;
END
$$;

-- Row-level security: the company's finance members (never drivers) read, update the direct
-- columns and delete; lines follow their document.
DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['invoices', 'credit_notes', 'debit_notes', 'invoice_line_items',
                           'credit_note_line_items', 'debit_note_line_items'] LOOP
    EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t);
    EXECUTE format('DROP POLICY IF EXISTS %I ON public.%I', t || '_company', t);
    EXECUTE format('CREATE POLICY %I ON public.%I FOR ALL TO authenticated '
                   'USING (company_id = (SELECT app.finance_company_id())) '
                   'WITH CHECK (company_id = (SELECT app.finance_company_id()))', t || '_company', t);
    EXECUTE format('REVOKE ALL ON public.%I FROM anon, authenticated', t);
    EXECUTE format('GRANT SELECT ON public.%I TO authenticated', t);
    EXECUTE format('GRANT ALL ON public.%I TO service_role', t);
    PERFORM realtime.publish(format('public.%I', t)::regclass);
  END LOOP;
END
$$;

GRANT DELETE ON public.invoices, public.credit_notes, public.debit_notes TO authenticated;
GRANT UPDATE (status, issue_date, due_date, payment_term_start_date, file_url, updated_at, exclude_from_analytics)
    ON public.invoices TO authenticated;
GRANT UPDATE (status, issue_date, due_date, payment_term_start_date, file_url, updated_at)
    ON public.credit_notes, public.debit_notes TO authenticated;

-- The audit trail: envelope columns are redacted by the trail itself.
SELECT app.enable_audit_trail('public.invoices', entity_type => 'invoice', feature => 'finance',
                              label_column => 'invoice_number');
SELECT app.enable_audit_trail('public.credit_notes', entity_type => 'credit_note', feature => 'finance',
                              label_column => 'credit_note_number');
SELECT app.enable_audit_trail('public.debit_notes', entity_type => 'debit_note', feature => 'finance',
                              label_column => 'debit_note_number');
SELECT app.enable_audit_trail('public.invoice_line_items', entity_type => 'invoice_line_item', feature => 'finance',
                              parent_entity_type => 'invoice', parent_column => 'invoice_id');
SELECT app.enable_audit_trail('public.credit_note_line_items', entity_type => 'credit_note_line_item',
                              feature => 'finance', parent_entity_type => 'credit_note', parent_column => 'credit_note_id');
SELECT app.enable_audit_trail('public.debit_note_line_items', entity_type => 'debit_note_line_item',
                              feature => 'finance', parent_entity_type => 'debit_note', parent_column => 'debit_note_id');
