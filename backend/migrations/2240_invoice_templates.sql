-- Reusable notes texts of invoices. A template is its author's alone, inside one company: the
-- same user sees other templates in another company. The server decides the id, the author, the
-- times and the counters; a new template starts unfavoured and unused whatever the client sent.

CREATE TABLE IF NOT EXISTS public.invoice_templates (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL DEFAULT app.current_company_id() REFERENCES public.companies (id) ON DELETE CASCADE,
    name text NOT NULL,
    content text NOT NULL,
    is_favorite boolean NOT NULL DEFAULT false,
    is_default boolean NOT NULL DEFAULT false,
    usage_count integer NOT NULL DEFAULT 0,
    created_by uuid NOT NULL DEFAULT auth.uid(),
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS invoice_templates_owner_idx
    ON public.invoice_templates (company_id, created_by, is_favorite DESC, is_default DESC, usage_count DESC);

-- The server-owned columns are stamped as those of the comment templates are: id, author, times
-- and counters; a use moves only usage_count and keeps updated_at, since the default template is
-- the one changed last. The company stays put through the policy below.
DROP TRIGGER IF EXISTS invoice_templates_stamp ON public.invoice_templates;
CREATE TRIGGER invoice_templates_stamp BEFORE INSERT OR UPDATE ON public.invoice_templates
    FOR EACH ROW EXECUTE FUNCTION app.stamp_comment_template();

ALTER TABLE public.invoice_templates ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS invoice_templates_owner ON public.invoice_templates;
CREATE POLICY invoice_templates_owner ON public.invoice_templates FOR ALL TO authenticated
    USING (created_by = (SELECT auth.uid()) AND company_id = (SELECT app.current_company_id()))
    WITH CHECK (created_by = (SELECT auth.uid()) AND company_id = (SELECT app.current_company_id()));
REVOKE ALL ON public.invoice_templates FROM anon;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.invoice_templates TO authenticated;
GRANT ALL ON public.invoice_templates TO service_role;

-- One more use, atomically (a read-then-write from two clients would lose one). Runs as the
-- caller, so only the caller's own templates count.
CREATE OR REPLACE FUNCTION public.increment_invoice_template_usage(template_id uuid) RETURNS void
LANGUAGE sql
SET search_path = ''
AS $$
  UPDATE public.invoice_templates SET usage_count = usage_count + 1 WHERE id = template_id
$$;
REVOKE ALL ON FUNCTION public.increment_invoice_template_usage(uuid) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.increment_invoice_template_usage(uuid) TO authenticated, service_role;

-- Flips one flag in a single statement: the row lock orders two quick toggles, so the second one
-- sees the first one's value and no click is lost.
CREATE OR REPLACE FUNCTION public.toggle_invoice_template_flag(p_template_id uuid, p_flag text)
RETURNS public.invoice_templates
LANGUAGE plpgsql
SET search_path = ''
AS $$
DECLARE
  result public.invoice_templates;
BEGIN
  IF p_flag IS NULL OR p_flag NOT IN ('is_favorite', 'is_default') THEN
    RAISE EXCEPTION 'Unsupported template flag: %', p_flag USING ERRCODE = '22023';
  END IF;
  UPDATE public.invoice_templates
     SET is_favorite = CASE WHEN p_flag = 'is_favorite' THEN NOT is_favorite ELSE is_favorite END,
         is_default = CASE WHEN p_flag = 'is_default' THEN NOT is_default ELSE is_default END
   WHERE id = p_template_id
  RETURNING * INTO result;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Template not found' USING ERRCODE = 'P0002';
  END IF;
  RETURN result;
END
$$;
REVOKE ALL ON FUNCTION public.toggle_invoice_template_flag(uuid, text) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.toggle_invoice_template_flag(uuid, text) TO authenticated, service_role;

SELECT app.enable_audit_trail('public.invoice_templates', entity_type => 'invoice_template', feature => 'finance',
                              label_column => 'name', ignored_columns => ARRAY['usage_count']);
