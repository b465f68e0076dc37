-- The sources of the notifications: triggers on the tables where the events are written raise
-- and clear the members' items (4800). app.install_notification_sources() sets the trigger of
-- each source table that exists and skips the others; the migration that creates a later source
-- table runs it again.
--
-- The triggers copy plain columns only. A sync run's error text is kept only when it reads as a
-- message for people (no database error text); the application shows its own words otherwise.

CREATE OR REPLACE FUNCTION app.readable_sync_error(p_message text) RETURNS text
LANGUAGE sql IMMUTABLE
SET search_path = ''
AS $$
  SELECT CASE
    WHEN btrim(coalesce(p_message, '')) = '' THEN NULL
    WHEN lower(p_message) LIKE ANY (ARRAY['%duplicate key%', '%unique constraint%', '%violates constraint%',
                                          '%postgrest%', '%sqlstate%']) THEN NULL
    ELSE btrim(p_message)
  END
$$;

-- An open warning or critical finding is an item; any other state clears it.
CREATE OR REPLACE FUNCTION app.notify_tacho_finding() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  item text;
  subject_name text;
BEGIN
  IF TG_OP = 'DELETE' THEN
    PERFORM app.clear_notifications(OLD.company_id, 'tacho_compliance', OLD.id::text);
    RETURN OLD;
  END IF;
  item := 'tacho:' || NEW.id::text;
  IF NEW.status = 'open' AND NEW.severity IN ('warning', 'critical') THEN
    SELECT s.display_name INTO subject_name FROM public.tacho_subjects s
    WHERE s.id = NEW.subject_id AND s.company_id = NEW.company_id;
    PERFORM app.notify_company(NEW.company_id, 'tacho_compliance', item, NEW.id::text,
      jsonb_build_object('finding_id', NEW.id::text, 'subject_id', NEW.subject_id::text,
                         'subject_name', subject_name, 'rule_code', NEW.rule_code, 'severity', NEW.severity,
                         'assessment', NEW.assessment, 'title', NEW.title, 'description', NEW.description,
                         'period_start', NEW.period_start, 'status', NEW.status),
      NEW.created_at);
  ELSE
    PERFORM app.clear_notifications(NEW.company_id, 'tacho_compliance', NEW.id::text);
  END IF;
  RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION app.notify_tacho_finding() FROM PUBLIC;

-- A finished run clears the earlier items of its account (the run's own id when it has none);
-- a failed or partial one raises its own.
CREATE OR REPLACE FUNCTION app.notify_tacho_sync_run() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  account_key text;
  item text;
BEGIN
  IF TG_OP = 'DELETE' THEN
    UPDATE public.notifications n SET cleared_at = app.now()
    WHERE n.company_id = OLD.company_id AND n.item_id = 'tacho-sync:' || OLD.id::text AND n.cleared_at IS NULL;
    RETURN OLD;
  END IF;
  IF NEW.finished_at IS NULL AND NEW.status = 'running' THEN
    RETURN NEW;
  END IF;
  account_key := coalesce(NEW.provider_account_id, NEW.id)::text;
  item := 'tacho-sync:' || NEW.id::text;
  IF NEW.status IN ('failed', 'partial') THEN
    PERFORM app.clear_notifications(NEW.company_id, 'tacho_sync', account_key, item);
    PERFORM app.notify_company(NEW.company_id, 'tacho_sync', item, account_key,
      jsonb_build_object('sync_run_id', NEW.id::text, 'provider_account_id', NEW.provider_account_id::text,
                         'status', NEW.status, 'api_calls', NEW.api_calls, 'records_upserted', NEW.records_upserted,
                         'error_message', app.readable_sync_error(NEW.error_message),
                         'started_at', NEW.started_at, 'finished_at', NEW.finished_at),
      coalesce(NEW.finished_at, NEW.started_at));
  ELSE
    PERFORM app.clear_notifications(NEW.company_id, 'tacho_sync', account_key, NULL);
  END IF;
  RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION app.notify_tacho_sync_run() FROM PUBLIC;

-- Sets the trigger of every source table that exists; returns the tables it set.
CREATE OR REPLACE FUNCTION app.install_notification_sources() RETURNS text[]
LANGUAGE plpgsql
SET search_path = ''
AS $$
DECLARE
  source record;
  installed text[] := '{}';
BEGIN
  FOR source IN
    SELECT * FROM (VALUES
      ('public.tacho_compliance_findings', 'notifications_source', 'app.notify_tacho_finding()'),
      ('public.tacho_sync_runs', 'notifications_source', 'app.notify_tacho_sync_run()')
    ) AS s(table_name, trigger_name, function_name)
  LOOP
    IF to_regclass(source.table_name) IS NULL THEN
      CONTINUE;
    END IF;
    EXECUTE format('DROP TRIGGER IF EXISTS %I ON %s', source.trigger_name, source.table_name);
    EXECUTE format('CREATE TRIGGER %I AFTER INSERT OR UPDATE OR DELETE ON %s FOR EACH ROW EXECUTE FUNCTION %s',
                   source.trigger_name, source.table_name, source.function_name);
    installed := installed || source.table_name;
  END LOOP;
  RETURN installed;
END
$$;
REVOKE ALL ON FUNCTION app.install_notification_sources() FROM PUBLIC;

SELECT app.install_notification_sources();
