-- Entries and exits of geofences as in-app notifications: a change of a truck's geofence state
-- (written by the server's geofence monitor) raises one item per geofence entered or left whose
-- alert options ask for it (on entry / on exit, and the in-app alert; each on when unset), for
-- every office member of the company (app.notify_company). An item is one event: its id holds the
-- truck, the geofence, the kind and the moment. The truck is named by its plate (its make and
-- model are sealed by the client).

CREATE OR REPLACE FUNCTION app.notify_truck_geofence_change() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  before_ids uuid[] := CASE WHEN TG_OP = 'UPDATE' THEN coalesce(OLD.inside_geofence_ids, '{}') ELSE '{}' END;
  after_ids uuid[] := coalesce(NEW.inside_geofence_ids, '{}');
  event record;
  truck record;
BEGIN
  SELECT t.plate_number INTO truck FROM public.trucks t
  WHERE t.id = NEW.truck_id AND t.company_id = NEW.company_id;
  FOR event IN
    SELECT g.id, g.name, changes.kind
    FROM (SELECT id, 'enter' AS kind FROM unnest(after_ids) AS a(id) WHERE NOT (a.id = ANY (before_ids))
          UNION ALL
          SELECT id, 'exit' AS kind FROM unnest(before_ids) AS b(id) WHERE NOT (b.id = ANY (after_ids))) changes
    JOIN public.geofences g ON g.id = changes.id AND g.company_id = NEW.company_id
    WHERE coalesce((g.alert_settings ->> 'pushNotification')::boolean, true)
      AND CASE changes.kind WHEN 'enter' THEN coalesce((g.alert_settings ->> 'alertOnEnter')::boolean, true)
                            ELSE coalesce((g.alert_settings ->> 'alertOnExit')::boolean, true) END
  LOOP
    PERFORM app.notify_company(NEW.company_id, 'geofence_alert',
      'geofence:' || NEW.truck_id::text || ':' || event.id::text || ':' || event.kind || ':'
        || (extract(epoch FROM NEW.updated_at) * 1000000)::bigint::text,
      event.id::text,
      jsonb_build_object('event_type', event.kind, 'geofence_id', event.id::text, 'geofence_name', event.name,
                         'truck_id', NEW.truck_id::text, 'plate_number', truck.plate_number),
      NEW.updated_at);
  END LOOP;
  RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION app.notify_truck_geofence_change() FROM PUBLIC;

DROP TRIGGER IF EXISTS truck_geofence_state_notifications ON public.truck_geofence_state;
CREATE TRIGGER truck_geofence_state_notifications AFTER INSERT OR UPDATE ON public.truck_geofence_state
    FOR EACH ROW EXECUTE FUNCTION app.notify_truck_geofence_change();
