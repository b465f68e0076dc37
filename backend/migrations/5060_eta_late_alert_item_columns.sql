-- A late-arrival item carries every column of its alert that the feed and its target read, as
-- plain values: besides 4222's, the alert's status and its creation and last notification times.
-- It is dated by the last notification, else by the alert's creation.

CREATE OR REPLACE FUNCTION app.notify_eta_late_alert() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  item text;
BEGIN
  IF TG_OP = 'DELETE' THEN
    PERFORM app.clear_notifications(OLD.company_id, 'predictive_eta_late', OLD.id::text);
    RETURN OLD;
  END IF;
  item := 'predictive-eta:' || NEW.id::text;
  IF NEW.status = 'active' THEN
    -- A repeated evaluation that notified nobody anew keeps the item as it is (read or not).
    IF TG_OP = 'UPDATE' AND OLD.status = 'active' AND OLD.notification_count = NEW.notification_count THEN
      RETURN NEW;
    END IF;
    PERFORM app.notify_company(NEW.company_id, 'predictive_eta_late', item, NEW.id::text,
      jsonb_build_object('alert_id', NEW.id::text, 'trip_id', NEW.trip_id::text, 'truck_id', NEW.truck_id::text,
                         'target_activity_index', NEW.target_activity_index, 'target_address', NEW.target_address,
                         'target_deadline_at', NEW.target_deadline_at, 'predicted_arrival_at', NEW.predicted_arrival_at,
                         'margin_seconds', NEW.margin_seconds, 'notification_count', NEW.notification_count,
                         'last_notified_at', NEW.last_notified_at, 'created_at', NEW.created_at,
                         'details', NEW.details, 'status', NEW.status),
      coalesce(NEW.last_notified_at, NEW.created_at));
  ELSE
    PERFORM app.clear_notifications(NEW.company_id, 'predictive_eta_late', NEW.id::text);
  END IF;
  RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION app.notify_eta_late_alert() FROM PUBLIC;
