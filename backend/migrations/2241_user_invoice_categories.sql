-- The invoice line categories of one user: they follow the user, not the company. Names are kept
-- trimmed, so " Fuel " and "Fuel" are one category.

CREATE TABLE IF NOT EXISTS public.user_invoice_categories (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
    name text NOT NULL CHECK (name = btrim(name) AND name <> ''),
    created_at timestamptz NOT NULL DEFAULT now(),
    UNIQUE (user_id, name)
);

-- A client that sends blanks around a name stores the trimmed name instead of being refused.
CREATE OR REPLACE FUNCTION app.trim_user_invoice_category() RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  NEW.name := btrim(NEW.name);
  IF TG_OP = 'UPDATE' THEN
    NEW.id := OLD.id;
    NEW.user_id := OLD.user_id;
    NEW.created_at := OLD.created_at;
  END IF;
  RETURN NEW;
END
$$;
DROP TRIGGER IF EXISTS user_invoice_categories_trim ON public.user_invoice_categories;
CREATE TRIGGER user_invoice_categories_trim BEFORE INSERT OR UPDATE ON public.user_invoice_categories
    FOR EACH ROW EXECUTE FUNCTION app.trim_user_invoice_category();

ALTER TABLE public.user_invoice_categories ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS user_invoice_categories_owner ON public.user_invoice_categories;
CREATE POLICY user_invoice_categories_owner ON public.user_invoice_categories FOR ALL TO authenticated
    USING (user_id = (SELECT auth.uid()))
    WITH CHECK (user_id = (SELECT auth.uid()));
REVOKE ALL ON public.user_invoice_categories FROM anon;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.user_invoice_categories TO authenticated;
GRANT ALL ON public.user_invoice_categories TO service_role;

SELECT app.enable_audit_trail('public.user_invoice_categories', entity_type => 'invoice_category',
                              feature => 'finance', label_column => 'name',
                              company_column => NULL, user_column => 'user_id');
