-- The company's settings are one row per company, and the trail names that row by its company:
-- "Company settings" and the company's name, as the company was called when its settings changed,
-- not the first characters of the row's own id, which tell a user nothing. The row has no column
-- that names it, so its events take the label here, as they are recorded.

CREATE OR REPLACE FUNCTION app.audit_label_company_settings() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  label text;
BEGIN
  SELECT c.name INTO label FROM public.companies c WHERE c.id = NEW.company_id;
  -- A name kept as a client-side envelope stays out of the trail, as every such value does.
  IF label = '' OR app.audit_is_envelope(to_jsonb(label)) THEN
    label := NULL;
  END IF;
  NEW.target_label := label;
  RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION app.audit_label_company_settings() FROM PUBLIC;

DROP TRIGGER IF EXISTS audit_events_company_settings_label ON public.audit_events;
CREATE TRIGGER audit_events_company_settings_label BEFORE INSERT ON public.audit_events
    FOR EACH ROW WHEN (NEW.table_name = 'company_settings' AND NEW.target_label IS NULL)
    EXECUTE FUNCTION app.audit_label_company_settings();

-- The settings events already written take the company's present name.
UPDATE public.audit_events e SET target_label = c.name
FROM public.companies c
WHERE e.table_name = 'company_settings' AND e.target_label IS NULL AND c.id = e.company_id
  AND c.name <> '' AND NOT app.audit_is_envelope(to_jsonb(c.name));
