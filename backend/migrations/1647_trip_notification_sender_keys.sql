-- The notification sender rule of app.stamp_trip_authors read only the camel-case key
-- `emailSenderUserId`, while the application stores the settings with snake-case keys
-- (`email_sender_user_id`): the rule never saw the sender the application writes, and any member
-- could name a colleague as the sender. Both keys are checked now; the stored form is the
-- snake-case one. An unchanged sender still passes, so that anyone may save a colleague's work
-- order.
CREATE OR REPLACE FUNCTION app.stamp_trip_authors() RETURNS trigger
LANGUAGE plpgsql
AS $$
DECLARE
  caller uuid := auth.uid();
  settings text;
  sender_key text;
  new_settings jsonb;
  old_settings jsonb;
  sender text;
BEGIN
  IF caller IS NULL THEN
    RETURN NEW;   -- the service role seeds and repairs rows as written
  END IF;
  IF TG_OP = 'INSERT' THEN
    NEW.created_by := caller;
  ELSE
    NEW.created_by := OLD.created_by;
  END IF;
  NEW.last_modified_by := caller;
  FOREACH settings IN ARRAY ARRAY['arrival_geofence_settings', 'predictive_eta_settings'] LOOP
    new_settings := CASE settings WHEN 'arrival_geofence_settings' THEN NEW.arrival_geofence_settings
                                  ELSE NEW.predictive_eta_settings END;
    old_settings := CASE WHEN TG_OP = 'INSERT' THEN NULL
                         WHEN settings = 'arrival_geofence_settings' THEN OLD.arrival_geofence_settings
                         ELSE OLD.predictive_eta_settings END;
    FOREACH sender_key IN ARRAY ARRAY['email_sender_user_id', 'emailSenderUserId'] LOOP
      sender := new_settings ->> sender_key;
      IF sender IS NULL OR sender = '' OR sender = caller::text THEN
        CONTINUE;
      END IF;
      IF TG_OP = 'UPDATE' AND sender IS NOT DISTINCT FROM (old_settings ->> sender_key) THEN
        CONTINUE;
      END IF;
      RAISE EXCEPTION 'The e-mail sender of % must be the signed-in user', settings USING ERRCODE = '42501';
    END LOOP;
  END LOOP;
  RETURN NEW;
END
$$;
