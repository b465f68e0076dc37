-- Reusable comment texts of work orders. A template belongs to the company; one written without
-- a company (by a client that does not know the column) belongs to its author alone. The server
-- decides the id, the times, the author and the counters: a new template starts unfavoured and
-- unused whatever the client sent.

CREATE TABLE IF NOT EXISTS public.comment_templates (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid REFERENCES public.companies (id) ON DELETE CASCADE,
    name text NOT NULL,
    content text NOT NULL,
    category text CHECK (category IN ('general', 'dangerousGoods', 'temperatureControlled', 'oversized',
                                      'fragile', 'urgent', 'customs', 'specialInstructions')),
    is_favorite boolean NOT NULL DEFAULT false,
    is_default boolean NOT NULL DEFAULT false,
    usage_count integer NOT NULL DEFAULT 0,
    created_by uuid NOT NULL DEFAULT auth.uid(),
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS comment_templates_company_idx ON public.comment_templates (company_id, updated_at DESC);
CREATE INDEX IF NOT EXISTS comment_templates_author_idx ON public.comment_templates (created_by, updated_at DESC)
    WHERE company_id IS NULL;

-- Server-owned columns. The default template is the one changed last, so counting a use must
-- not count as a change: an update that only moves usage_count keeps updated_at.
CREATE OR REPLACE FUNCTION app.stamp_comment_template() RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    NEW.id := gen_random_uuid();
    NEW.created_at := now();
    NEW.updated_at := now();
    NEW.is_favorite := false;
    NEW.usage_count := 0;
    IF auth.uid() IS NOT NULL THEN
      NEW.created_by := auth.uid();
    END IF;
    RETURN NEW;
  END IF;
  NEW.id := OLD.id;
  NEW.created_by := OLD.created_by;
  NEW.created_at := OLD.created_at;
  IF (to_jsonb(NEW) - 'usage_count' - 'updated_at') = (to_jsonb(OLD) - 'usage_count' - 'updated_at') THEN
    NEW.updated_at := OLD.updated_at;
  ELSIF NEW.updated_at IS NOT DISTINCT FROM OLD.updated_at THEN
    NEW.updated_at := now();
  END IF;
  RETURN NEW;
END
$$;
DROP TRIGGER IF EXISTS comment_templates_stamp ON public.comment_templates;
CREATE TRIGGER comment_templates_stamp BEFORE INSERT OR UPDATE ON public.comment_templates
    FOR EACH ROW EXECUTE FUNCTION app.stamp_comment_template();

ALTER TABLE public.comment_templates ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS comment_templates_owner ON public.comment_templates;
CREATE POLICY comment_templates_owner ON public.comment_templates FOR ALL TO authenticated
    USING ((company_id IS NOT NULL AND company_id = (SELECT app.current_company_id()))
           OR (company_id IS NULL AND created_by = (SELECT auth.uid())))
    WITH CHECK ((company_id IS NOT NULL AND company_id = (SELECT app.current_company_id()))
                OR (company_id IS NULL AND created_by = (SELECT auth.uid())));

-- One more use, atomically (a read-then-write from two clients would lose one).
CREATE OR REPLACE FUNCTION public.increment_template_usage(template_id uuid) RETURNS void
LANGUAGE sql
SET search_path = ''
AS $$
  UPDATE public.comment_templates SET usage_count = usage_count + 1 WHERE id = template_id
$$;
REVOKE ALL ON FUNCTION public.increment_template_usage(uuid) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.increment_template_usage(uuid) TO authenticated, service_role;

SELECT realtime.publish('public.comment_templates');
