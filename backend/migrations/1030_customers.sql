-- Customers with their labels, contact persons and remembered responsible managers (MOL).

CREATE TABLE IF NOT EXISTS public.customers (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    name text NOT NULL,
    email text NOT NULL DEFAULT '',   -- envelope
    phone_number text,                -- envelope
    vat_number text,
    eik text,                         -- envelope
    responsible_person text,          -- envelope
    address text,                     -- envelope
    iban text,                        -- envelope
    current_mol text,
    is_deleted boolean NOT NULL DEFAULT false,
    merged_into_customer_id uuid REFERENCES public.customers (id) ON DELETE SET NULL,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS customers_company_idx ON public.customers (company_id, name, id);

CREATE TABLE IF NOT EXISTS public.customer_labels (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    name text NOT NULL,
    color text NOT NULL,
    is_system boolean NOT NULL DEFAULT false,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE IF NOT EXISTS public.customer_label_assignments (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    customer_id uuid NOT NULL REFERENCES public.customers (id) ON DELETE CASCADE,
    label_id uuid NOT NULL REFERENCES public.customer_labels (id) ON DELETE CASCADE,
    created_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT customer_label_assignments_customer_label_key UNIQUE (customer_id, label_id)
);

CREATE TABLE IF NOT EXISTS public.customer_contractors (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    customer_id uuid NOT NULL REFERENCES public.customers (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    contractor_name text NOT NULL,
    phone_number text,
    email text,
    is_deleted boolean NOT NULL DEFAULT false,
    last_used_at timestamptz,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS customer_contractors_customer_idx ON public.customer_contractors (customer_id);

CREATE TABLE IF NOT EXISTS public.customer_mols (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    customer_id uuid NOT NULL REFERENCES public.customers (id) ON DELETE CASCADE,
    mol text NOT NULL,
    last_used_at timestamptz,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS customer_mols_customer_idx ON public.customer_mols (customer_id);

-- Whether the customer is one of the caller's company. SECURITY DEFINER so that child policies
-- do not depend on the customers policy being evaluated inside them.
CREATE OR REPLACE FUNCTION app.is_company_customer(target uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT EXISTS (SELECT 1 FROM public.customers c
                 WHERE c.id = target AND c.company_id = app.current_company_id())
$$;
CREATE OR REPLACE FUNCTION app.is_company_customer_label(target uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT EXISTS (SELECT 1 FROM public.customer_labels l
                 WHERE l.id = target AND l.company_id = app.current_company_id())
$$;
REVOKE ALL ON FUNCTION app.is_company_customer(uuid), app.is_company_customer_label(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.is_company_customer(uuid), app.is_company_customer_label(uuid)
    TO authenticated, service_role;

SELECT app.install_row_triggers('public.customers');
SELECT app.install_row_triggers('public.customer_labels');
SELECT app.install_row_triggers('public.customer_contractors');
SELECT app.install_row_triggers('public.customer_mols', fill_company => false);

ALTER TABLE public.customers ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.customer_labels ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.customer_label_assignments ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.customer_contractors ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.customer_mols ENABLE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS customers_company ON public.customers;
CREATE POLICY customers_company ON public.customers FOR ALL TO authenticated
    USING (company_id = app.current_company_id())
    WITH CHECK (company_id = app.current_company_id()
                AND (merged_into_customer_id IS NULL OR app.is_company_customer(merged_into_customer_id)));
DROP POLICY IF EXISTS customer_labels_company ON public.customer_labels;
CREATE POLICY customer_labels_company ON public.customer_labels FOR ALL TO authenticated
    USING (company_id = app.current_company_id())
    WITH CHECK (company_id = app.current_company_id());
DROP POLICY IF EXISTS customer_label_assignments_company ON public.customer_label_assignments;
CREATE POLICY customer_label_assignments_company ON public.customer_label_assignments FOR ALL TO authenticated
    USING (app.is_company_customer(customer_id))
    WITH CHECK (app.is_company_customer(customer_id) AND app.is_company_customer_label(label_id));
DROP POLICY IF EXISTS customer_contractors_company ON public.customer_contractors;
CREATE POLICY customer_contractors_company ON public.customer_contractors FOR ALL TO authenticated
    USING (company_id = app.current_company_id())
    WITH CHECK (company_id = app.current_company_id() AND app.is_company_customer(customer_id));
DROP POLICY IF EXISTS customer_mols_company ON public.customer_mols;
CREATE POLICY customer_mols_company ON public.customer_mols FOR ALL TO authenticated
    USING (app.is_company_customer(customer_id))
    WITH CHECK (app.is_company_customer(customer_id));

SELECT realtime.publish('public.customers');
SELECT realtime.publish('public.customer_labels');
